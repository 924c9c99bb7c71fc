/*
 * Checks the permission table held by the built context, and the catalogue and resolver that
 * produce it. The table tests fix its shape: 97 allowed commands, each with one local grant for
 * windows matching "main", counted per component, plus one opener scope of four URL patterns. The
 * catalogue tests fix the 13 manifests, 347 permissions and their naming rule. The resolution
 * tests show the table is exactly what resolve_default_sets builds from three default sets, then
 * use a small fixture catalogue for denials, cycles, shared sets and error messages.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <string>

#include "context/context_builder.hpp"
#include "context/permission_catalogue.hpp"
#include "context/permission_resolution.hpp"

namespace qiv::context {
namespace {

// Builds the context once, on first use, and shares it across every test in this file. The
// returned reference stays valid because the context is a function-local static.
const PermissionTable& table() {
  static const ApplicationContext context = qiv_lib::run_inner(AssetTable{});
  return context.authority.table();
}

TEST(PermissionTable, Allows97KeysEachWithOneLocalGrantForTheMainWindow) {
  EXPECT_EQ(table().allowed_commands.size(), 97u);
  EXPECT_TRUE(table().denied_commands.empty());
  EXPECT_TRUE(table().command_scopes.empty());

  // Local execution, window patterns {"main"}, an empty third member and std::nullopt; every grant
  // must equal this.
  const Grant expected{ExecutionContext::local, {GlobPattern("main")}, {}, std::nullopt};
  for (const auto& [key, grants] : table().allowed_commands) {
    // Keys take the form plugin:<component>|<command>. Components use lower case and hyphens;
    // commands use lower case and underscores.
    EXPECT_TRUE(std::regex_match(key, std::regex("plugin:[a-z-]+\\|[a-z_]+"))) << key;
    ASSERT_EQ(grants.size(), 1u) << key;
    EXPECT_EQ(grants.front(), expected) << key;
  }
}

TEST(PermissionTable, GrantsTheCommandsOfEachComponentByCount) {
  std::map<std::string, int> per_component;
  for (const auto& [key, grants] : table().allowed_commands)
    ++per_component[key.substr(7, key.find('|') - 7)];
  // The counts sum to 97, so this accounts for every allowed key. Core manifests appear without
  // their "core:" prefix.
  const std::map<std::string, int> expected = {
      {"app", 8},   {"event", 4},   {"image", 5},   {"menu", 22},   {"path", 8},         {"resources", 1},
      {"tray", 12}, {"webview", 4}, {"window", 28}, {"opener", 2}, {"window-state", 3},
  };
  EXPECT_EQ(per_component, expected);

  for (const char* key : {"plugin:window|inner_size", "plugin:window|internal_toggle_maximize",
                          "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
                          "plugin:window-state|save_window_state", "plugin:app|framework_version",
                          "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:resources|close"})
    EXPECT_TRUE(table().allowed_commands.contains(key)) << key;
}

TEST(PermissionTable, GrantsNothingThatChangesWindowsOpensPathsOrUpdates) {
  for (const char* key : {"plugin:opener|open_path", "plugin:window|set_size", "plugin:window|set_position",
                          "plugin:window|close", "plugin:window|set_decorations", "plugin:window|set_title",
                          "plugin:webview|set_webview_zoom", "plugin:app|app_hide"})
    EXPECT_FALSE(table().allowed_commands.contains(key)) << key;
  // No updater command of any name may be allowed.
  for (const auto& [key, grants] : table().allowed_commands) EXPECT_FALSE(key.starts_with("plugin:updater|")) << key;
}

TEST(PermissionTable, OpenerScopeAllowsFourUrlPatternsInOrderAndDeniesNothing) {
  // Only the opener has a global scope.
  ASSERT_EQ(table().global_scopes.size(), 1u);
  const Scope& opener = table().global_scopes.at("opener");
  const std::vector<nlohmann::json> expected = {
      {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
  // The allow list is compared in order, as JSON objects that each hold one url pattern.
  EXPECT_EQ(opener.allow, expected);
  EXPECT_TRUE(opener.deny.empty());
}

TEST(PermissionCatalogue, ThirteenManifestsWith347Permissions) {
  const PermissionCatalogue catalogue = permission_catalogue();
  std::vector<std::string> names;
  for (const auto& m : catalogue.manifests) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu",
                                             "core:path", "core:resources", "core:tray", "core:webview",
                                             "core:window", "opener", "updater", "window-state"}));
  EXPECT_EQ(catalogue.permission_count(), 347u);

  // Each permission allows or denies exactly one command and is named after it.
  for (const auto& m : catalogue.manifests) {
    for (const auto& p : m.permissions) {
      if (p.identifier == "allow-default-urls") {
        EXPECT_EQ(m.name, "opener");
        EXPECT_TRUE(p.allowed_commands.empty() && p.denied_commands.empty());
        continue;
      }
      // Every other permission names exactly one command, either allowed or denied.
      ASSERT_EQ(p.allowed_commands.size() + p.denied_commands.size(), 1u) << p.identifier;
      const bool allow = !p.allowed_commands.empty();
      std::string command = allow ? p.allowed_commands.front() : p.denied_commands.front();
      // Identifiers use hyphens where command names use underscores, so inner_size becomes
      // allow-inner-size.
      std::replace(command.begin(), command.end(), '_', '-');
      EXPECT_EQ(p.identifier, (allow ? "allow-" : "deny-") + command);
      // No permission except allow-default-urls carries a scope of its own, and allow-default-urls
      // is skipped before this check.
      EXPECT_TRUE(p.scope.allow.empty() && p.scope.deny.empty()) << p.identifier;
    }
  }
}

TEST(PermissionCatalogue, TheUpdaterOffersFourCommandsThatNoGrantReaches) {
  const PermissionCatalogue catalogue = permission_catalogue();
  const PermissionManifest* updater = catalogue.find("updater");
  ASSERT_NE(updater, nullptr);
  std::vector<std::string> commands;
  for (const auto& p : updater->permissions)
    if (!p.allowed_commands.empty()) commands.push_back(p.allowed_commands.front());
  EXPECT_EQ(commands, (std::vector<std::string>{"check", "download", "download_and_install", "install"}));
  EXPECT_EQ(updater->default_set.size(), 4u);
}

TEST(PermissionResolution, TheTableIsTheResolutionOfTheDefaultSetsOfCoreOpenerAndWindowState) {
  const PermissionCatalogue catalogue = permission_catalogue();
  const std::array<std::string_view, 3> sets = {"core", "opener", "window-state"};
  // Resolving core, opener and window-state for the window pattern "main" must reproduce the built
  // table exactly.
  const auto resolved = resolve_default_sets(catalogue, sets, "main");
  ASSERT_TRUE(resolved.table) << resolved.error;
  EXPECT_EQ(*resolved.table, table());

  // With the updater's default set the page could update; that is why it stays out.
  const std::array<std::string_view, 4> with_updater = {"core", "opener", "window-state", "updater"};
  const auto wider = resolve_default_sets(catalogue, with_updater, "main");
  ASSERT_TRUE(wider.table);
  // 101 is the 97 keys plus the updater's four commands.
  EXPECT_EQ(wider.table->allowed_commands.size(), 101u);
}

// A small catalogue for resolution edge cases. A set member names a permission of the same
// manifest, or another manifest's set as manifest:permission, so "core:y:default" is core:y's
// default set. core:x and core:y name each other's sets, broken names a permission it lacks, and
// dangling names a manifest that does not exist. allow-b is defined in core:x but left out of
// every set.
PermissionCatalogue fixture_catalogue() {
  Permission allow_a{"allow-a", {"a"}, {}, {}};
  Permission deny_b{"deny-b", {}, {"b"}, {}};
  Permission allow_b{"allow-b", {"b"}, {}, {}};
  return {{
      {"core", {}, {"core:x:default", "core:y:default"}},
      {"core:x", {allow_a, allow_b, deny_b}, {"allow-a", "deny-b", "core:y:default"}},
      {"core:y", {allow_a}, {"allow-a", "core:x:default"}},  // refers back: a cycle
      {"broken", {allow_a}, {"allow-a", "allow-missing"}},
      {"dangling", {}, {"nowhere:default"}},
  }};
}

TEST(PermissionResolution, DeniedCommandsCyclesAndSharedSetsResolveOnce) {
  const std::array<std::string_view, 2> sets = {"core", "core:x"};
  // core pulls in core:x's set, core:x is also asked for directly, and core:x and core:y reach
  // each other. Yet resolution ends, and each key gets one grant.
  const auto resolved = resolve_default_sets(fixture_catalogue(), sets, "w*");
  ASSERT_TRUE(resolved.table) << resolved.error;
  const Grant grant{ExecutionContext::local, {GlobPattern("w*")}, {}, std::nullopt};
  // Manifest core:x yields keys plugin:x|..., so the core: prefix is dropped. b is only denied,
  // because allow-b is in no set.
  EXPECT_EQ(resolved.table->allowed_commands,
            (std::map<std::string, std::vector<Grant>, std::less<>>{{"plugin:x|a", {grant}}, {"plugin:y|a", {grant}}}));
  EXPECT_EQ(resolved.table->denied_commands,
            (std::map<std::string, std::vector<Grant>, std::less<>>{{"plugin:x|b", {grant}}}));
}

TEST(PermissionResolution, UnknownPermissionsAndManifestsAreNamedInTheError) {
  struct Case {
    std::string_view set;
    const char* error;
  };
  const Case cases[] = {
      {"broken", "unknown permission \"broken:allow-missing\" in the default set of \"broken\""},
      {"dangling", "unknown permission manifest \"nowhere\" in the default set of \"dangling\""},
      {"absent", "unknown permission manifest \"absent\""},
  };
  for (const auto& c : cases) {
    const std::array<std::string_view, 1> sets = {c.set};
    const auto resolved = resolve_default_sets(fixture_catalogue(), sets, "main");
    EXPECT_FALSE(resolved.table) << c.set;
    EXPECT_EQ(resolved.error, c.error);
  }
}

}  // namespace
}  // namespace qiv::context
