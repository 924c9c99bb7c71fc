#pragma once
// The shell's side of the page's command bridge: every call passes the access check (invoke key,
// calling window, origin) before it reaches its component, on the main thread.

#include <cstddef>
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

// Real calls nest a few levels; a message nested deeper than this is refused before it is
// parsed, since copying its parsed value would recurse once per level.
inline constexpr std::size_t max_call_depth = 64;

// Dropped calls each write a diagnostic line to stderr up to this many in a run; a page that
// floods the channel writes no more.
inline constexpr std::size_t max_dropped_lines = 8;

// A call, as the bridge sends it: {"cmd": key, "invokeKey": text, "payload": arguments}.
// The answer is {"ok": result}, {"error": text} (the page's pending result is rejected with the
// text) or {"dropped": true} (the bridge never settles the call).
class CommandChannel {
 public:
  CommandChannel(const context::CommandAuthority& authority, std::string invoke_key,
                 const std::vector<std::unique_ptr<Component>>& components);

  // Replies at once, or when the component's command has its answer.
  void answer(const platform::BridgeMessage& message, std::string_view window_label,
              std::string_view web_view_label, platform::BridgeReply reply) const;

 private:
  Component* component_of(std::string_view key, std::string_view& command) const;
  std::string dropped(const std::string& diagnostic) const;

  const context::CommandAuthority& authority_;
  std::string invoke_key_;
  const std::vector<std::unique_ptr<Component>>& components_;
  mutable std::size_t dropped_lines_ = 0;  // calls arrive on the main thread only
};

}  // namespace qiv::framework
