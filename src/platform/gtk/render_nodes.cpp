#include "platform/gtk/render_nodes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace qiv::platform::gtk {
namespace {

// The last part of the device's driver link, e.g. ".../bus/pci/drivers/i915" -> "i915".
std::string driver_of(const struct stat& node, const std::filesystem::path& char_devices) {
  if (!S_ISCHR(node.st_mode)) return {};
  const std::filesystem::path link = char_devices /
                                     (std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev))) /
                                     "device" / "driver";
  char target[4096];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length <= 0) return {};
  return std::filesystem::path(std::string(target, static_cast<std::size_t>(length))).filename().string();
}

GraphicsDevice probe(const std::filesystem::path& folder, std::string name,
                     const std::filesystem::path& char_devices) {
  GraphicsDevice device{std::move(name), false, {}};
  // Opening is what the GL library will do; a node it may not open (permissions, a container's
  // device rules) is as good as none. A directory does not open for writing.
  const int fd = open((folder / device.name).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return device;
  device.usable = true;
  struct stat node {};
  if (fstat(fd, &node) == 0) device.driver = driver_of(node, char_devices);
  close(fd);
  return device;
}

}  // namespace

std::vector<GraphicsDevice> render_nodes(const std::filesystem::path& folder,
                                         const std::filesystem::path& char_devices) {
  std::vector<GraphicsDevice> devices;
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(folder.c_str()), closedir);
  if (!entries) return devices;
  while (const dirent* entry = readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    if (name.starts_with("renderD")) devices.push_back(probe(folder, std::string(name), char_devices));
  }
  std::ranges::sort(devices, {}, &GraphicsDevice::name);
  return devices;
}

}  // namespace qiv::platform::gtk
