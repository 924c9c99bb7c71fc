#pragma once
// The shell's side of the page's command bridge: every call passes the access check (invoke key,
// calling window, origin) before it reaches its component, on the main thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "context/command_authority.hpp"
#include "framework/component.hpp"
#include "platform/web_view.hpp"

namespace qiv::framework {

// The name under which the page's bridge finds the channel.
inline constexpr std::string_view bridge_channel_name = "qiv";

// A call, as the bridge sends it: {"cmd": key, "invokeKey": text, "payload": arguments}.
// The answer is {"ok": result}, {"error": text} (the page's pending result is rejected with the
// text) or {"dropped": true} (the bridge never settles the call).
class CommandChannel {
 public:
  CommandChannel(const context::CommandAuthority& authority, std::string invoke_key,
                 const std::vector<std::unique_ptr<Component>>& components);

  std::string answer(const platform::BridgeMessage& message, std::string_view window_label,
                     std::string_view web_view_label) const;

 private:
  Component* component_of(std::string_view key, std::string_view& command) const;

  const context::CommandAuthority& authority_;
  std::string invoke_key_;
  const std::vector<std::unique_ptr<Component>>& components_;
};

}  // namespace qiv::framework
