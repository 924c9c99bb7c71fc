#pragma once
// Sizes and positions as the seam passes them: logical for settings, physical for what a window reports.

#include <cstdint>

namespace qiv::platform {

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct PhysicalPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Monitor {
  PhysicalPosition position;
  PhysicalSize size;
};

}  // namespace qiv::platform
