'use strict';
// The page's own script: a link inside a shadow tree, a link whose click the page prevents, and a
// recorder on the window after the opener's listener that keeps the page from navigating away.
customElements.define('links-card', class extends HTMLElement {
  constructor() {
    super();
    this.attachShadow({ mode: 'open' }).innerHTML =
      '<a id="shadow-link" href="https://example.com/shadow" target="_blank" style="display:block">'
      + '<span id="shadow-text">inside a shadow tree</span></a>';
  }
});

document.getElementById('prevented').addEventListener('click', (event) => event.preventDefault());

window.__clicks = [];
function record(event) {
  window.__clicks.push({ type: event.type, prevented: event.defaultPrevented });
  event.preventDefault();
}
window.addEventListener('click', record);
window.addEventListener('auxclick', record);
document.getElementById('ready').hidden = false;
