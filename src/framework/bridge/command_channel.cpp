/*
 * Answers each page command call: it refuses an over-deep message before parsing, parses without
 * exceptions, and reads the command key and presented invoke key. It then has the access authority
 * decide whether to drop, reject or dispatch the call, and hands a dispatched call to its
 * component. `component_of` resolves a "plugin:<name>|<command>" key and is used twice: inside the
 * authority's lookup, then again to find the target. Replies go back through the platform's reply
 * callback, at once or when the component finishes.
 */
#include "framework/bridge/command_channel.hpp"

#include <cstdio>

#include "framework/bridge/json_depth.hpp"
#include "framework/serving/private_origin.hpp"

namespace qiv::framework {
namespace {

// Compact JSON; `replace` puts substitution characters in place of invalid UTF-8 in the value
// instead of throwing, so any text can be sent back.
std::string reply(const char* member, nlohmann::json value) {
  nlohmann::json answer = nlohmann::json::object();
  answer[member] = std::move(value);
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Null when the member is absent or not a string; the pointer points into `message`, so it is
// valid only while that value lives.
const std::string* text_member(const nlohmann::json& message, const char* name) {
  const auto member = message.find(name);
  return member != message.end() && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

CommandChannel::CommandChannel(const context::CommandAuthority& authority, std::string invoke_key,
                               const std::vector<std::unique_ptr<Component>>& components)
    : authority_(authority), invoke_key_(std::move(invoke_key)), components_(components) {}

// Writes at most `max_dropped_lines` lines per channel: calls 1 to 7 print plainly, call 8 adds
// the suffix, and later calls print nothing but are still answered as dropped.
std::string CommandChannel::dropped(const std::string& diagnostic) const {
  if (dropped_lines_ < max_dropped_lines) {
    ++dropped_lines_;
    const char* last = dropped_lines_ == max_dropped_lines ? " (later dropped calls are not reported)" : "";
    std::fprintf(stderr, "%s%s\n", diagnostic.c_str(), last);
  }
  return reply("dropped", true);
}

// For "plugin:opener|open_url", seven characters are stripped, the bar splits "opener" from
// "open_url", and the first component named "opener" decides alone: if it does not offer the
// command, the result is null and no later component is tried.
Component* CommandChannel::component_of(std::string_view key, std::string_view& command) const {
  if (!key.starts_with("plugin:")) return nullptr;
  key.remove_prefix(7);
  const auto bar = key.find('|');
  if (bar == std::string_view::npos) return nullptr;
  for (const auto& component : components_) {
    if (component->name() != key.substr(0, bar)) continue;
    command = key.substr(bar + 1);
    return component->offers(command) ? component.get() : nullptr;
  }
  return nullptr;
}

void CommandChannel::answer(const platform::BridgeMessage& message, std::string_view window_label,
                            std::string_view web_view_label, platform::BridgeReply send) const {
  if (nests_deeper_than(message.json, max_call_depth)) {
    return send(reply("error", "Command call nested deeper than " + std::to_string(max_call_depth) + " levels"));
  }
  // Malformed text yields a discarded value rather than an exception; it is not an object, so both
  // members come out null and the call is dropped.
  nlohmann::json call = nlohmann::json::parse(message.json, nullptr, false);
  const std::string* key = call.is_object() ? text_member(call, "cmd") : nullptr;
  const std::string* presented = call.is_object() ? text_member(call, "invokeKey") : nullptr;
  // Only the shell's own bridge sends calls, and it always sends both; nothing of the page's
  // text goes into the line.
  if (!key || !presented) return send(dropped("command call dropped: it is not a call of the shell's bridge"));

  const context::CommandCall checked{
      .key = *key,
      .invoke_key = *presented,
      .window_label = window_label,
      .webview_label = web_view_label,
      .origin = message.origin == private_origin ? context::ExecutionContext::local : context::ExecutionContext::remote,
  };
  std::string_view command;
  const auto outcome = authority_.check(checked, invoke_key_, [this, &command](std::string_view k) {
    return component_of(k, command) != nullptr;
  });
  switch (outcome.verdict) {
    case context::AccessVerdict::dropped: return send(dropped(outcome.message));
    case context::AccessVerdict::rejected: return send(reply("error", outcome.message));
    case context::AccessVerdict::dispatch: break;
  }

  // The lookup runs again on `*key` so that `command` views text held by `call` for the rest of
  // this method.
  Component* component = component_of(*key, command);
  const auto payload = call.find("payload");
  // Moved, not copied: a copy recurses through the whole value.
  const nlohmann::json arguments = payload != call.end() ? std::move(*payload) : nlohmann::json::object();
  component->start_command(command, arguments, {window_label, web_view_label},
                           [send = std::move(send)](CommandAnswer answered) {
                             if (auto* failure = std::get_if<CommandFailure>(&answered)) {
                               return send(reply("error", failure->text));
                             }
                             send(reply("ok", std::move(std::get<nlohmann::json>(answered))));
                           });
}

}  // namespace qiv::framework
