#include "framework/bridge/bridge_script.hpp"

#include <nlohmann/json.hpp>

#include "framework/bridge/command_channel.hpp"

namespace qiv::framework {
namespace {

// As a JavaScript string literal: JSON's escaping is valid JavaScript.
std::string literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

}  // namespace

std::string bridge_script(const BridgeIdentity& identity) {
  // Non-writable, non-configurable properties: the page can read them but not replace them.
  return "(function () {\n"
         "  'use strict';\n"
         "  var fixed = function (target, name, value) {\n"
         "    Object.defineProperty(target, name, { value: value, writable: false, configurable: false, enumerable: false });\n"
         "  };\n"
         "  var internals = {};\n"
         "  fixed(internals, 'invokeKey', " + literal(identity.invoke_key) + ");\n"
         "  var key = " + literal(identity.invoke_key) + ";\n"
         "  var channelName = " + literal(bridge_channel_name) + ";\n"
         "  // Sends one command call to the shell; the promise settles with its answer, or never\n"
         "  // when the shell dropped the call.\n"
         "  fixed(internals, 'invoke', function (cmd, payload) {\n"
         "    var handlers = window.webkit && window.webkit.messageHandlers;\n"
         "    var channel = handlers && handlers[channelName];\n"
         "    if (!channel) return Promise.reject('the shell\\'s command channel is not available');\n"
         "    var call = { cmd: String(cmd), invokeKey: key, payload: payload === undefined ? {} : payload };\n"
         "    return channel.postMessage(call).then(function (answer) {\n"
         "      if (answer && answer.dropped) return new Promise(function () {});\n"
         "      if (answer && Object.prototype.hasOwnProperty.call(answer, 'error')) throw answer.error;\n"
         "      return answer ? answer.ok : undefined;\n"
         "    });\n"
         "  });\n"
         "  fixed(internals, 'metadata', Object.freeze({\n"
         "    currentWindow: Object.freeze({ label: " + literal(identity.window_label) + " }),\n"
         "    currentWebview: Object.freeze({ windowLabel: " + literal(identity.window_label) +
         ", label: " + literal(identity.web_view_label) + " })\n"
         "  }));\n"
         "  fixed(window, '__QIV_INTERNALS__', Object.freeze(internals));\n"
         "  fixed(window, '__QIV_IN_SHELL__', true);\n"
         "})();\n";
}

}  // namespace qiv::framework
