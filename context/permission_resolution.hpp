#pragma once
// Resolves the default sets of some manifests into the permission table for one window pattern.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "context/permission_catalogue.hpp"
#include "context/permission_table.hpp"

namespace qiv::context {

struct PermissionTableResolution {
  std::optional<PermissionTable> table;
  std::string error;  // empty on success: names the permission or manifest that is not known
};

// Every command that the default sets allow gets one local grant for windows matching
// `window_pattern`; every command they deny goes to the denied commands; scopes go to the
// global scope of their component.
PermissionTableResolution resolve_default_sets(const PermissionCatalogue& catalogue,
                                               std::span<const std::string_view> manifests,
                                               std::string_view window_pattern);

}  // namespace qiv::context
