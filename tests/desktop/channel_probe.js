// Calls the command channel the way the bridge offers it and stores what came back under
// "channel-probe" in localStorage.
(function () {
  if (location.origin !== 'qiv://localhost' || window.top !== window) return;
  var bridge = window.__QIV_INTERNALS__;
  var settle = function (promise) {
    return promise.then(function (value) { return { ok: value }; }, function (text) { return { error: String(text) }; });
  };
  // A call with another key, posted past the bridge: the reply says only that it was dropped,
  // which the bridge turns into a call that never settles.
  var wrong = window.webkit.messageHandlers.qiv.postMessage({ cmd: 'plugin:window-state|filename', invokeKey: 'guess' });
  Promise.all([
    settle(bridge.invoke('plugin:window-state|filename')),
    settle(bridge.invoke('plugin:window-state|save_window_state', { flags: 64 })),
    settle(bridge.invoke('plugin:window-state|restore_state', { label: 'nowhere' })),
    settle(bridge.invoke('plugin:updater|check')),
    settle(bridge.invoke('plugin:window|inner_size')),
    settle(wrong),
  ]).then(function (results) { localStorage.setItem('channel-probe', JSON.stringify(results)); });
})();
