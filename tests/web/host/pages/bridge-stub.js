'use strict';
// Stands in for the shell's bridge: records each command call and refuses it, as the shell does
// when the scope refuses an address, so an unhandled refusal would show as a page error.
window.__bridgeCalls = [];
window.__QIV_INTERNALS__ = {
  invoke(command, args) {
    window.__bridgeCalls.push({ command, args });
    return Promise.reject(new Error('refused by the test bridge'));
  },
};
