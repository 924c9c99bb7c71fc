#pragma once
// A device that the web-view runtime could draw on with the GPU, as the platform finds it.

#include <string>

namespace qiv::platform {

struct GraphicsDevice {
  std::string name;     // e.g. "renderD128"
  bool usable = false;  // this process can open it for rendering
  std::string driver;   // the kernel driver's name, e.g. "i915"; empty when unknown
};

}  // namespace qiv::platform
