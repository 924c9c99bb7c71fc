// Loaded as the page's first script in every start-up benchmark run (QIV, the WebKitGTK floor
// and Chromium alike). It reports, by requesting /__probe/<mark> from the page's own origin:
//   first-script  the page's script ran its first statement (its first getElementById call);
//   day-list      the day list got its first content and a frame with it was drawn;
//   ticks         with a seed that asks for them (window.__benchTicks, set by /__seed.js), that
//                 many ticks of the first task's checkbox were made, each in a frame of its own.
(function () {
  'use strict';
  var sent = {};
  function mark(name) {
    if (sent[name]) return;
    sent[name] = true;
    new Image().src = '/__probe/' + name;
  }
  function tick(left) {
    if (!left) { mark('ticks'); return; }
    document.querySelector('#task-list input[type="checkbox"]').click();
    // The next tick after the frame that showed this one and the write that followed it.
    requestAnimationFrame(function () { setTimeout(function () { tick(left - 1); }, 0); });
  }
  var getElementById = Document.prototype.getElementById;
  Document.prototype.getElementById = function () {
    mark('first-script');
    return getElementById.apply(this, arguments);
  };
  new MutationObserver(function (mutations, observer) {
    for (var i = 0; i < mutations.length; i++) {
      var target = mutations[i].target;
      if (target.id === 'task-list' && target.childNodes.length) {
        observer.disconnect();
        // The second frame callback comes after the frame that showed the list was drawn.
        requestAnimationFrame(function () {
          requestAnimationFrame(function () {
            mark('day-list');
            if (window.__benchTicks) tick(window.__benchTicks);
          });
        });
        return;
      }
    }
  }).observe(document, { childList: true, subtree: true });
})();
