// Sends the shell what a page could to exhaust it, one case after another: calls nested deeply,
// long request bodies to the private origin and floods of both. Each case's answer is stored
// under "limits-probe" in localStorage as the cases come back, and "done" ends the list.
(function () {
  if (location.origin !== 'qiv://localhost' || window.top !== window) return;
  var bridge = window.__QIV_INTERNALS__;
  var channel = window.webkit.messageHandlers.qiv;
  var settle = function (promise) {
    return promise.then(function (value) { return { ok: value }; }, function (text) { return { error: String(text) }; });
  };
  var nested = function (levels, objects) {
    var value = 0;
    for (var i = 0; i < levels; i++) value = objects ? { a: value } : [value];
    return value;
  };
  var call = function (levels, objects) {
    return settle(bridge.invoke('plugin:window-state|filename', nested(levels, objects)));
  };
  // The status, and whether the answer has a body.
  var post = function (bytes) {
    return fetch('/', { method: 'POST', body: new Uint8Array(bytes) }).then(function (response) {
      return response.arrayBuffer().then(function (body) { return response.status + (body.byteLength ? ' with a body' : ' without a body'); });
    }, function (error) { return 'failed: ' + error; });
  };
  var all = function (count, make) {
    var pending = [];
    for (var i = 0; i < count; i++) pending.push(make(i));
    return Promise.all(pending).then(function (answers) {
      var first = JSON.stringify(answers[0]);
      var same = answers.every(function (answer) { return JSON.stringify(answer) === first; });
      return same ? count + ' x ' + first : 'mixed: ' + JSON.stringify(answers);
    });
  };
  var mib = 1024 * 1024;
  // The call object holds the payload, so a payload 63 deep makes a call 64 deep.
  var cases = [
    ['arrays 63', function () { return call(63, false); }],
    ['arrays 64', function () { return call(64, false); }],
    ['objects 64', function () { return call(64, true); }],
    ['arrays 20000', function () { return call(20000, false); }],
    ['objects 20000', function () { return call(20000, true); }],
    ['deep flood', function () { return all(200, function () { return call(5000, false); }); }],
    ['body 1 KiB', function () { return post(1024); }],
    ['body 64 KiB', function () { return post(64 * 1024); }],
    ['body 64 KiB + 1', function () { return post(64 * 1024 + 1); }],
    ['body 256 MiB', function () { return post(256 * mib); }],
    ['body flood', function () { return all(16, function () { return post(16 * mib); }); }],
    ['dropped flood', function () {
      return all(20000, function () { return channel.postMessage({ cmd: 'plugin:window-state|filename', invokeKey: 'guess' }); });
    }],
    ['after the floods', function () { return call(1, false); }],
  ];
  var results = [];
  var next = function (index) {
    if (index === cases.length) {
      results.push('done');
      localStorage.setItem('limits-probe', JSON.stringify(results));
      return;
    }
    cases[index][1]().then(function (answer) {
      results.push([cases[index][0], answer]);
      localStorage.setItem('limits-probe', JSON.stringify(results));
      next(index + 1);
    });
  };
  next(0);
})();
