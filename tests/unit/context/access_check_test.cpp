/*
 * Tests how the built application context's authority decides on a command call, and the exact
 * texts it returns. The `check` helper sends one call through the context built once from an empty
 * asset table. It passes a fixed run key and an `offered` predicate, which stands for the commands
 * the components provide. The last few tests build small PermissionTables by hand and call
 * check_access directly. They show how deny, webview patterns and remote grants are handled.
 */
#include "context/access_check.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "context/context_builder.hpp"

namespace qiv::context {
namespace {

constexpr std::string_view run_key = "zK3#9]pQe!v0Lm$2Rt&w";

// What the shell's components would offer: every command of the catalogue but one granted one,
// so that the not-found path of a granted key shows.
const std::string missing_command = "plugin:menu|popup";

// The set is built on first use. It holds every allowed command key of every catalogue manifest,
// plus the channel fetch command, minus missing_command. std::less<> lets `contains` search with a
// string_view without building a string.
bool offered(std::string_view key) {
  static const std::set<std::string, std::less<>> keys = [] {
    std::set<std::string, std::less<>> all;
    for (const auto& m : permission_catalogue().manifests)
      for (const auto& p : m.permissions)
        for (const auto& c : p.allowed_commands) all.insert(command_key(m.name, c));
    all.insert(std::string(channel_fetch_command));
    all.erase(missing_command);
    return all;
  }();
  return keys.contains(key);
}

const ApplicationContext& context() {
  // Built once and shared by every test. The last test relies on this shared instance to show that
  // checks leave its table as it was.
  static const ApplicationContext built = qiv_lib::run_inner(AssetTable{});
  return built;
}

AccessOutcome check(std::string_view key, std::string_view window = "main",
                    ExecutionContext origin = ExecutionContext::local, std::string_view invoke = run_key) {
  // The same label is passed as both the window and the webview label. Only the tests that call
  // check_access directly use different ones.
  const CommandCall call{key, invoke, window, window, origin};
  return context().authority.check(call, run_key, offered);
}

std::string not_allowed(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }
std::string not_found(std::string_view key) { return "Command " + std::string(key) + " not found"; }

TEST(AccessCheck, GrantsATableKeyCalledFromTheMainWindowsOwnPage) {
  for (const char* key : {"plugin:window|inner_size", "plugin:opener|open_url", "plugin:window-state|filename"}) {
    const AccessOutcome outcome = check(key);
    EXPECT_EQ(outcome.verdict, AccessVerdict::dispatch) << key;
    EXPECT_EQ(outcome.message, "");
  }
}

TEST(AccessCheck, RefusesWithTheNotAllowedText) {
  struct Case {
    std::string key;
    std::string window;
    ExecutionContext origin;
    const char* why;
  };
  std::vector<Case> cases = {
      {"plugin:window|inner_size", "settings", ExecutionContext::local, "another window label"},
      {"plugin:window|inner_size", "Main", ExecutionContext::local, "labels match case-sensitively"},
      {"plugin:window|inner_size", "main2", ExecutionContext::local, "the whole label must match"},
      {"plugin:window|inner_size", "", ExecutionContext::local, "an empty label"},
      {"plugin:window|inner_size", std::string("main\0x", 6), ExecutionContext::local, "a label with a NUL byte"},
      {"plugin:window|inner_size", "main", ExecutionContext::remote, "a remote page"},
      {"plugin:opener|open_path", "main", ExecutionContext::local, "the opener may not open local paths"},
      {"plugin:window|set_size", "main", ExecutionContext::local, "a window mutation"},
      {"plugin:window", "main", ExecutionContext::local, "malformed: no command"},
      {"plugin:window|", "main", ExecutionContext::local, "malformed: empty command"},
      {"plugin:|inner_size", "main", ExecutionContext::local, "malformed: empty component"},
      {"plugin:", "main", ExecutionContext::local, "malformed: prefix only"},
      {"plugin:window|inner_size ", "main", ExecutionContext::local, "keys compare exactly"},
      {"plugin:core:window|inner_size", "main", ExecutionContext::local, "core components have no prefix"},
      {"plugin:nobody|thing", "main", ExecutionContext::local, "an unknown component"},
  };
  for (const auto& m : permission_catalogue().manifests) {
    if (m.name != "updater") continue;
    for (const auto& p : m.permissions)
      for (const auto& c : p.allowed_commands)
        cases.push_back({command_key(m.name, c), "main", ExecutionContext::local, "an updater command"});
  }
  // There are fifteen listed cases, so the updater manifest must give exactly four command keys. A
  // catalogue change that adds or removes one fails here first.
  ASSERT_EQ(cases.size(), 19u);

  for (const auto& c : cases) {
    const AccessOutcome outcome = check(c.key, c.window, c.origin);
    EXPECT_EQ(outcome.verdict, AccessVerdict::rejected) << c.why;
    EXPECT_EQ(outcome.message, not_allowed(c.key)) << c.why;
  }
}

TEST(AccessCheck, EndsWithTheNotFoundText) {
  // A granted key whose component lacks the command.
  const AccessOutcome missing = check(missing_command);
  EXPECT_EQ(missing.verdict, AccessVerdict::rejected);
  EXPECT_EQ(missing.message, not_found(missing_command));

  // Keys without the prefix are the application's own commands; it has none, whatever the window.
  for (const char* key : {"greet", "", "PLUGIN:window|inner_size", "window|inner_size", " plugin:window|inner_size"}) {
    for (const char* window : {"main", "other"}) {
      const AccessOutcome outcome = check(key, window);
      EXPECT_EQ(outcome.verdict, AccessVerdict::rejected) << key;
      EXPECT_EQ(outcome.message, not_found(key)) << key;
    }
  }
}

TEST(AccessCheck, TheChannelFetchCommandNeedsNoGrant) {
  EXPECT_EQ(check(channel_fetch_command, "other").verdict, AccessVerdict::dispatch);
  // The same command from the main window, but with an empty `offered`, gives not found. So this
  // command skips the grant only, not the offered check.
  const AccessOutcome unoffered = context().authority.check(
      {channel_fetch_command, run_key, "main", "main", ExecutionContext::local}, run_key, {});
  EXPECT_EQ(unoffered.message, not_found(channel_fetch_command));
}

TEST(AccessCheck, ACallWithAnotherInvokeKeyIsDroppedWithOneDiagnosticLine) {
  // Each entry differs from run_key: it is empty, is missing the last character, has a trailing
  // space, or has a newline. Each one must give the dropped verdict.
  const std::string_view wrong_keys[] = {"", "zK3#9]pQe!v0Lm$2Rt&", "zK3#9]pQe!v0Lm$2Rt&w ", "x\nforged line"};
  for (const auto wrong : wrong_keys) {
    for (const char* key : {"plugin:window|inner_size", "plugin:opener|open_path", "greet"}) {
      const AccessOutcome outcome = check(key, "main", ExecutionContext::local, wrong);
      EXPECT_EQ(outcome.verdict, AccessVerdict::dropped) << key;
      EXPECT_NE(outcome.message, "");
      EXPECT_EQ(outcome.message.find('\n'), std::string::npos) << "one line";
      // The message must not contain the key, and the last wrong key holds a newline. Together
      // these show that page-supplied text never reaches the single diagnostic line.
      EXPECT_EQ(outcome.message.find(key), std::string::npos) << "no page text in the diagnostic";
    }
  }
}

TEST(AccessCheck, ADeniedKeyHasNoGrantEvenWhenAllowed) {
  // One grant for the main window, put in both the allow and the deny list. Deny must win and give
  // the not-allowed text.
  const Grant main{ExecutionContext::local, {GlobPattern("main")}, {}, std::nullopt};
  PermissionTable table;
  table.allowed_commands["plugin:window|title"] = {main};
  table.denied_commands["plugin:window|title"] = {main};
  const AccessOutcome outcome =
      check_access(table, {"plugin:window|title", run_key, "main", "main", ExecutionContext::local}, run_key, offered);
  EXPECT_EQ(outcome.message, not_allowed("plugin:window|title"));
}

TEST(AccessCheck, AWebViewPatternGrantsByTheWebViewLabel) {
  const Grant by_webview{ExecutionContext::local, {}, {GlobPattern("panel-*")}, std::nullopt};
  PermissionTable table;
  table.allowed_commands["plugin:window|title"] = {by_webview};
  // The window label stays "main", so only the webview label decides whether "panel-*" matches.
  const auto call = [&](std::string_view webview) {
    return check_access(table, {"plugin:window|title", run_key, "main", webview, ExecutionContext::local}, run_key,
                        offered)
        .verdict;
  };
  EXPECT_EQ(call("panel-1"), AccessVerdict::dispatch);
  EXPECT_EQ(call("main"), AccessVerdict::rejected);
}

TEST(AccessCheck, ARemoteGrantMatchesNoCall) {
  PermissionTable table;
  // Even with a "*" window pattern, neither a local call nor a remote call gets through.
  table.allowed_commands["plugin:window|title"] = {{ExecutionContext::remote, {GlobPattern("*")}, {}, std::nullopt}};
  for (const auto origin : {ExecutionContext::local, ExecutionContext::remote}) {
    const auto outcome =
        check_access(table, {"plugin:window|title", run_key, "main", "main", origin}, run_key, offered);
    EXPECT_EQ(outcome.verdict, AccessVerdict::rejected);
  }
}

TEST(AccessCheck, ChecksChangeNothingInTheTable) {
  const PermissionTable before = context().authority.table();
  for (const char* key : {"plugin:window|inner_size", "plugin:opener|open_path", "plugin:updater|check", "greet",
                          "plugin:window|no_such_command"}) {
    // The outcomes are ignored here. Only the table comparison below matters, and it covers
    // granted, refused, unknown and wrongly keyed calls.
    check(key);
    check(key, "other");
    check(key, "main", ExecutionContext::local, "wrong");
  }
  EXPECT_EQ(context().authority.table(), before);
  EXPECT_FALSE(context().authority.table().allowed_commands.contains("plugin:window|no_such_command"));
}

}  // namespace
}  // namespace qiv::context
