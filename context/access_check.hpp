#pragma once
// Decides whether one command call from a page may reach its component.

#include <functional>
#include <string>
#include <string_view>

#include "context/permission_table.hpp"

namespace qiv::context {

// The framework's internal command that fetches a channel's data; it needs no grant.
inline constexpr std::string_view channel_fetch_command = "plugin:__channel__|fetch";

struct CommandCall {
  std::string_view key;         // "plugin:<component>|<command>", or an application command
  std::string_view invoke_key;  // the per-run key the page presented
  std::string_view window_label;
  std::string_view webview_label;
  ExecutionContext origin = ExecutionContext::remote;  // local only for the application's own pages
};

enum class AccessVerdict {
  dispatch,  // hand the call to its component
  rejected,  // reject the page's pending result with `message`
  dropped,   // answer nothing; write `message` as one line to the standard error stream
};

struct AccessOutcome {
  AccessVerdict verdict;
  std::string message;
};

// Whether a registered component offers the command of this key.
using CommandOffered = std::function<bool(std::string_view key)>;

AccessOutcome check_access(const PermissionTable& table, const CommandCall& call, std::string_view invoke_key,
                           const CommandOffered& offered);

}  // namespace qiv::context
