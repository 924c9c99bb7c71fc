#pragma once
// A configured window as the platform makes it: the native window's options and its web view's.

#include "context/application_config.hpp"
#include "platform/web_view.hpp"
#include "platform/window.hpp"

namespace qiv::framework {

platform::WindowOptions window_options(const context::WindowConfig& window,
                                       std::optional<platform::Icon> icon);

// Everything but the profile folder, the schemes and the scripts, which the running
// application adds.
platform::WebViewOptions web_view_options(const context::WindowConfig& window);

}  // namespace qiv::framework
