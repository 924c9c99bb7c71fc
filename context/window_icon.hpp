#pragma once
// The default window icon: the icon set's 32-pixel image, decoded when the executable is built.

#include <cstdint>
#include <span>

namespace qiv::context {

// Rows top to bottom, 4 bytes a pixel: red, green, blue, straight alpha.
struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;
};

// Defined in a source file generated from icons/32x32.png.
WindowIcon default_window_icon();

}  // namespace qiv::context
