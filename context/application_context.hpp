#pragma once
// The one value the application hands to the desktop shell, which owns it until the process ends.

#include "context/application_config.hpp"
#include "context/asset_provider.hpp"
#include "context/command_authority.hpp"
#include "context/package_identity.hpp"
#include "context/window_icon.hpp"

namespace qiv::context {

struct ApplicationContext {
  ApplicationConfig config;
  PackageIdentity package_info;
  WindowIcon default_window_icon;  // there is no separate application icon and no tray icon
  AssetProvider assets;
  CommandAuthority authority;
};

}  // namespace qiv::context
