#pragma once
// A top-level native window, the options it is made with, and its one web view.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/result.hpp"
#include "platform/web_view.hpp"

namespace qiv::platform {

// Straight-alpha RGBA, rows top to bottom.
struct Icon {
  std::span<const std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct WindowOptions {
  std::string title;
  LogicalSize inner_size;
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  bool center = false;
  bool resizable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool decorations = true;
  bool skip_taskbar = false;
  bool always_on_top = false;
  std::optional<Icon> icon;
};

class Window {
 public:
  virtual ~Window() = default;

  // Made once per window; it fills the window's whole content area and follows its resizes.
  virtual Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) = 0;

  // Shows the window; with focus, it also takes the keyboard focus.
  virtual void show(bool focus) = 0;

  // Queries. Sizes are of the content area, positions of the whole window with its frame, both
  // in physical (device) pixels. An error when the window cannot answer, e.g. once it is gone.
  virtual Result<PhysicalSize> inner_size() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_decorated() = 0;
  virtual Result<bool> is_fullscreen() = 0;
  // Every monitor of the window's display, whole areas, in physical pixels.
  virtual Result<std::vector<Monitor>> monitors() = 0;

  // Commands; none when done. Where the windowing system does not let a program place its
  // windows, set_outer_position does nothing and succeeds.
  virtual std::optional<Error> set_decorations(bool decorated) = 0;
  virtual std::optional<Error> set_outer_position(PhysicalPosition position) = 0;
  virtual std::optional<Error> set_inner_size(PhysicalSize size) = 0;
  virtual std::optional<Error> maximize() = 0;
  virtual std::optional<Error> set_fullscreen(bool fullscreen) = 0;
  virtual std::optional<Error> focus() = 0;
  // Destroys the window with its web view now; the listener hears destroyed(). Harmless once
  // the window is gone.
  virtual void close() = 0;
};

}  // namespace qiv::platform
