/*
 * Walks default sets depth-first, starting from the manifests asked for, and adds every permission
 * they reach to one PermissionTable. Every allowed or denied command gets the same single grant:
 * local, for windows matching the given pattern. The first unknown manifest or permission stops
 * the walk, and the error records the manifest whose default set referred to it. The Resolver
 * holds the catalogue by reference, so the catalogue must outlive it, and the table is moved out
 * only when every set resolved.
 */
#include "context/permission_resolution.hpp"

#include <algorithm>
#include <set>

namespace qiv::context {

namespace {

class Resolver {
 public:
  Resolver(const PermissionCatalogue& catalogue, std::string_view window_pattern)
      : catalogue_(catalogue), grant_{ExecutionContext::local, {GlobPattern(std::string(window_pattern))}, {}, {}} {}

  // The referrer is empty for a manifest asked for directly, so its error gets no "in the default
  // set of" suffix.
  bool add_default_set(std::string_view manifest_name, std::string_view referrer) {
    const PermissionManifest* manifest = catalogue_.find(manifest_name);
    if (manifest == nullptr) return fail("unknown permission manifest \"" + std::string(manifest_name) + "\"", referrer);
    // Each default set counts once, which also ends any cycle between sets.
    if (!resolved_sets_.insert(manifest->name).second) return true;
    for (const std::string& entry : manifest->default_set) {
      // The split is at the last colon. "core:app:default" gives target "core:app" and name
      // "default"; "allow-open-url" has no colon, so it refers to this manifest.
      const auto colon = entry.rfind(':');
      const bool foreign = colon != std::string::npos;
      const std::string_view target = foreign ? std::string_view(entry).substr(0, colon) : manifest->name;
      const std::string_view name = foreign ? std::string_view(entry).substr(colon + 1) : std::string_view(entry);
      // "default" recurses into the target's set; any other name is looked up as a permission
      // identifier in the target.
      const bool ok = name == "default" ? add_default_set(target, manifest->name)
                                        : add_permission(target, name, manifest->name);
      // Entries added before the failure stay in table_, but resolve_default_sets drops the table
      // when an error occurs.
      if (!ok) return false;
    }
    return true;
  }

  PermissionTable take_table() { return std::move(table_); }
  const std::string& error() const { return error_; }

 private:
  // A missing manifest and a missing identifier produce the same message.
  bool add_permission(std::string_view manifest_name, std::string_view identifier, std::string_view referrer) {
    const PermissionManifest* manifest = catalogue_.find(manifest_name);
    const Permission* permission = manifest == nullptr ? nullptr : manifest->find(identifier);
    if (permission == nullptr)
      return fail("unknown permission \"" + std::string(manifest_name) + ":" + std::string(identifier) + "\"", referrer);
    for (const auto& command : permission->allowed_commands) add_grant(table_.allowed_commands, manifest_name, command);
    for (const auto& command : permission->denied_commands) add_grant(table_.denied_commands, manifest_name, command);
    // Scopes are merged only when non-empty and are keyed by component name, so "core:window"
    // lands under "window". Entries are appended as they come, so the same entry reached from two
    // permissions appears twice.
    if (!permission->scope.allow.empty() || !permission->scope.deny.empty()) {
      Scope& scope = table_.global_scopes[std::string(component_name(manifest_name))];
      scope.allow.insert(scope.allow.end(), permission->scope.allow.begin(), permission->scope.allow.end());
      scope.deny.insert(scope.deny.end(), permission->scope.deny.begin(), permission->scope.deny.end());
    }
    return true;
  }

  void add_grant(std::map<std::string, std::vector<Grant>, std::less<>>& commands, std::string_view manifest,
                 const std::string& command) {
    // This creates an empty entry on first use. Because grant_ is the same for every command, each
    // key holds at most one grant.
    auto& grants = commands[command_key(manifest, command)];
    if (std::find(grants.begin(), grants.end(), grant_) == grants.end()) grants.push_back(grant_);
  }

  // Example message: unknown permission "opener:allow-x" in the default set of "opener".
  bool fail(std::string what, std::string_view referrer) {
    error_ = what;
    if (!referrer.empty()) error_ += " in the default set of \"" + std::string(referrer) + "\"";
    return false;
  }

  const PermissionCatalogue& catalogue_;
  // Local, with the window pattern as its only window, no web views and no scope key.
  const Grant grant_;
  PermissionTable table_;
  std::set<std::string, std::less<>> resolved_sets_;
  std::string error_;
};

}  // namespace

PermissionTableResolution resolve_default_sets(const PermissionCatalogue& catalogue,
                                               std::span<const std::string_view> manifests,
                                               std::string_view window_pattern) {
  Resolver resolver(catalogue, window_pattern);
  for (const auto manifest : manifests) {
    // On the first failure, the table is nullopt and only the error text is returned.
    if (!resolver.add_default_set(manifest, {})) return {std::nullopt, resolver.error()};
  }
  return {resolver.take_table(), {}};
}

}  // namespace qiv::context
