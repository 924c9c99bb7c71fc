#pragma once
// The DRM render nodes (renderD128, ...) of a folder: what Mesa's hardware drivers open to draw.
// With none that this process can open, Mesa draws in software.

#include <filesystem>
#include <vector>

#include "platform/graphics_device.hpp"

namespace qiv::platform::gtk {

// Each render node in `folder`, in name order: usable when it opens for reading and writing, and
// for a character device its driver, read from the `device/driver` link of its entry under
// `char_devices` (named major:minor). None when the folder is missing or unreadable.
std::vector<GraphicsDevice> render_nodes(const std::filesystem::path& folder,
                                         const std::filesystem::path& char_devices = "/sys/dev/char");

}  // namespace qiv::platform::gtk
