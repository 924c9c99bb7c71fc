#pragma once
// Every permission the shell's components know of, grouped into one manifest per component.
// The permission table is resolved from the manifests' default sets.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "context/permission_table.hpp"

namespace qiv::context {

// "allow-<command>" or "deny-<command>" (underscores as hyphens), or a permission that only
// carries a scope.
struct Permission {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  Scope scope;  // goes to the component's global scope
};

struct PermissionManifest {
  std::string name;  // "core:window" for a core component, "opener", ...
  std::vector<Permission> permissions;
  // Identifiers of this manifest's permissions, or "<manifest>:default" for another default set.
  std::vector<std::string> default_set;

  const Permission* find(std::string_view identifier) const;
};

struct PermissionCatalogue {
  std::vector<PermissionManifest> manifests;

  const PermissionManifest* find(std::string_view name) const;
  std::size_t permission_count() const;
};

// The components' name in command keys: the manifest name without its "core:" prefix.
std::string_view component_name(std::string_view manifest);

// "plugin:<component>|<command>".
std::string command_key(std::string_view manifest, std::string_view command);

PermissionCatalogue permission_catalogue();

}  // namespace qiv::context
