#pragma once
// Whether the web view composites: only where a GPU would do the drawing. Without one the
// runtime composites in software GL, which costs the web process memory, threads, a slower
// start and missed frames on large redraws, for nothing the page needs but the dialog's
// backdrop blur.

#include <span>

#include "platform/graphics_device.hpp"
#include "platform/web_view.hpp"

namespace qiv::framework {

// The runtime's default when some device is usable and has a 3D engine; off otherwise.
platform::Compositing compositing_for(std::span<const platform::GraphicsDevice> devices);

}  // namespace qiv::framework
