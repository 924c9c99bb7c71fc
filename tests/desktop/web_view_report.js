// The first script of the page in the reporting shell (reporting_main.cpp): it reports what the
// real web view gave the page, one line each, by requesting /__probe/<line>.
(function () {
  'use strict';
  function report(line) { new Image().src = '/__probe/' + encodeURIComponent(line); }

  // Listening before the inline script below is parsed, so its refusal is seen.
  document.addEventListener('securitypolicyviolation', function (event) {
    report('violation ' + event.effectiveDirective + ' ' + event.blockedURI);
  });

  function fixed(name) {
    var d = Object.getOwnPropertyDescriptor(window, name);
    return !!d && !d.writable && !d.configurable;
  }
  var internals = window.__QIV_INTERNALS__;
  report('in-shell ' + window.__QIV_IN_SHELL__);
  report('bridge-fixed ' + (fixed('__QIV_INTERNALS__') && fixed('__QIV_IN_SHELL__')));
  report('invoke-key ' + (internals && /^[\x21-\x7e]{20}$/.test(internals.invokeKey) ? 'twenty characters' : 'missing'));
  report('window-label ' + (internals && internals.metadata.currentWindow.label));
  report('webview-label ' + (internals && internals.metadata.currentWebview.label));
  report('language ' + navigator.language);

  function served(path) {
    return fetch(path).then(function (response) {
      report('served ' + path + ' ' + response.status + ' ' + response.headers.get('Content-Type'));
      var policy = response.headers.get('Content-Security-Policy') || '';
      report('policy ' + path + ' ' + (/script-src 'self' 'sha256-[A-Za-z0-9+\/]+=*'/.test(policy) ? 'with script hash' : 'none'));
    });
  }
  window.addEventListener('load', function () {
    report('document ' + document.contentType);
    // The page's own script ran under the same policy: it wrote the date line.
    report('date-line ' + (document.getElementById('current-date-text') || {}).textContent);
    Promise.all(['/', '/script.js', '/style.css', '/no-such-file'].map(served)).then(function () {
      report('done');
    });
  });
})();
