#pragma once
// A top-level native window, the options it is made with, and its one web view.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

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
};

}  // namespace qiv::platform
