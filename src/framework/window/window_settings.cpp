/*
 * Copies a window's configuration field by field into the platform's window and web-view option
 * structures, adding a few fixed web-view choices.
 */
#include "framework/window/window_settings.hpp"

namespace qiv::framework {
namespace {

std::optional<platform::LogicalSize> size_of(const std::optional<double>& width,
                                             const std::optional<double>& height) {
  // Either bound alone still yields a size, with 0 for the missing side: only min_width 400 gives
  // {400, 0}.
  if (!width && !height) return std::nullopt;
  return platform::LogicalSize{width.value_or(0), height.value_or(0)};
}

}  // namespace

platform::WindowOptions window_options(const context::WindowConfig& window,
                                       std::optional<platform::Icon> icon) {
  platform::WindowOptions options;
  options.title = window.title;
  // The inner size is always set, unlike the optional min and max sizes.
  options.inner_size = {window.width, window.height};
  options.min_inner_size = size_of(window.min_width, window.min_height);
  options.max_inner_size = size_of(window.max_width, window.max_height);
  options.center = window.center;
  options.resizable = window.resizable;
  options.maximized = window.maximized;
  options.fullscreen = window.fullscreen;
  options.decorations = window.decorations;
  options.skip_taskbar = window.skip_taskbar;
  options.always_on_top = window.always_on_top;
  options.icon = icon;
  return options;
}

platform::WebViewOptions web_view_options(const context::WindowConfig& window) {
  platform::WebViewOptions options;
  options.incognito = window.incognito;
  // Developer tools stay off unless the configuration sets them explicitly.
  options.developer_tools = window.devtools.value_or(false);
  options.zoom_hotkeys = window.zoom_hotkeys_enabled;
  // Default context menus and autoplay without a gesture are always on and swipe navigation always
  // off, whatever the configuration holds.
  options.default_context_menus = true;
  options.swipe_navigation = false;
  options.autofill = window.general_autofill_enabled;
  options.media_autoplay_without_gesture = true;
  // With drag and drop taken by the shell, files dropped from outside never reach the page.
  options.external_drop = !window.drag_drop_enabled;
  return options;
}

}  // namespace qiv::framework
