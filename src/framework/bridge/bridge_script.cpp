#include "framework/bridge/bridge_script.hpp"

#include <nlohmann/json.hpp>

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
