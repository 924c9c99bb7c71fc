/*
 * Assembles the application context from the compiled configuration. It parses the version into
 * the package identity, resolves the permission table from the granted default sets for the first
 * window, and wraps the packed table in an asset provider. A bad version or a failed resolution
 * throws std::logic_error, so no partial context is returned.
 */
#include "context/context_builder.hpp"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "context/permission_resolution.hpp"

namespace qiv_lib {

namespace {

using namespace qiv::context;

PackageIdentity package_identity(const ApplicationConfig& config) {
  SemanticVersionParse parsed = parse_semantic_version(config.version);
  if (!parsed.version) throw std::logic_error(parsed.error);
  return {config.product_name, std::move(*parsed.version), "", "A daily consistency tracker", "qiv"};
}

CommandAuthority command_authority(const ApplicationConfig& config) {
  // The updater's default set stays out: the page may not check for, download or install updates.
  constexpr std::array<std::string_view, 3> granted_manifests = {"core", "opener", "window-state"};
  PermissionCatalogue catalogue = permission_catalogue();
  // front() needs at least one window; the compiled configuration has exactly one.
  PermissionTableResolution resolved =
      resolve_default_sets(catalogue, granted_manifests, config.app.windows.front().label);
  if (!resolved.table) throw std::logic_error(resolved.error);
  return {std::move(*resolved.table), std::move(catalogue)};
}

}  // namespace

ApplicationContext run_inner(AssetTable table) {
  ApplicationConfig config = make_application_config();
  PackageIdentity identity = package_identity(config);
  CommandAuthority authority = command_authority(config);
  // The order of the values follows the members of ApplicationContext.
  return {std::move(config), std::move(identity), default_window_icon(), AssetProvider(table), std::move(authority)};
}

}  // namespace qiv_lib
