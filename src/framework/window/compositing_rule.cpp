#include "framework/window/compositing_rule.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace qiv::framework {
namespace {

// Drivers that give a render node but draw nothing: the GL library finds no hardware driver
// for them and falls back to software. vgem shares buffers between virtual devices.
constexpr std::array<std::string_view, 1> drivers_without_3d{"vgem"};

bool renders(const platform::GraphicsDevice& device) {
  return device.usable && std::ranges::find(drivers_without_3d, device.driver) == drivers_without_3d.end();
}

}  // namespace

platform::Compositing compositing_for(std::span<const platform::GraphicsDevice> devices) {
  return std::ranges::any_of(devices, renders) ? platform::Compositing::runtime_default
                                               : platform::Compositing::off;
}

}  // namespace qiv::framework
