/*
 * Decides a page's command call in three steps. A call with the wrong invoke key is dropped. A
 * component call (prefix "plugin:") other than the channel fetch needs a grant from the permission
 * table. The command must then be offered by a registered component, or the call is rejected as
 * not found.
 */
#include "context/access_check.hpp"

#include <algorithm>

namespace qiv::context {

namespace {

// An empty pattern list matches no label.
bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const GlobPattern& p) { return p.matches(label); });
}

// A grant counts only when both the grant and the call are local, and one of its window or
// web-view patterns matches.
bool grant_applies(const Grant& grant, const CommandCall& call) {
  if (grant.context != ExecutionContext::local || call.origin != ExecutionContext::local) return false;
  return any_matches(grant.windows, call.window_label) || any_matches(grant.webviews, call.webview_label);
}

// A deny entry beats every allow entry for the same key, and a key with no allow entry is refused.
bool has_grant(const PermissionTable& table, const CommandCall& call) {
  if (table.denied_commands.contains(call.key)) return false;
  const auto allowed = table.allowed_commands.find(call.key);
  if (allowed == table.allowed_commands.end()) return false;
  return std::any_of(allowed->second.begin(), allowed->second.end(),
                     [&](const Grant& g) { return grant_applies(g, call); });
}

std::string command_text(std::string_view key, std::string_view ending) {
  return "Command " + std::string(key) + std::string(ending);
}

}  // namespace

AccessOutcome check_access(const PermissionTable& table, const CommandCall& call, std::string_view invoke_key,
                           const CommandOffered& offered) {
  // The page's text is kept out of the diagnostic, which must stay one line.
  if (call.invoke_key != invoke_key)
    return {AccessVerdict::dropped, "command call dropped: it did not carry this run's invoke key"};

  // The channel fetch skips the grant check but must still be offered by a component.
  const bool component_call = call.key.starts_with("plugin:");
  if (component_call && call.key != channel_fetch_command && !has_grant(table, call))
    return {AccessVerdict::rejected, command_text(call.key, " not allowed by ACL")};

  // The application itself defines no command, so a call without the prefix is never offered.
  if (!component_call || !offered || !offered(call.key))
    return {AccessVerdict::rejected, command_text(call.key, " not found")};
  // Dispatch carries an empty message.
  return {AccessVerdict::dispatch, {}};
}

}  // namespace qiv::context
