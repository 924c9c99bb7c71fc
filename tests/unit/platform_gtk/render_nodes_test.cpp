// The render nodes of a folder, as the GTK backend finds them to tell whether there is a GPU:
// a stand-in folder with files, folders and links to real character devices, beside a stand-in
// of the kernel's device tree that names their drivers.

#include "platform/gtk/render_nodes.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "tests/unit/framework/temporary_folder.hpp"

namespace qiv::platform::gtk {
namespace {

namespace fs = std::filesystem;

auto fields(const std::vector<GraphicsDevice>& devices) {
  std::vector<std::tuple<std::string, bool, std::string>> out;
  for (const GraphicsDevice& device : devices) out.emplace_back(device.name, device.usable, device.driver);
  return out;
}

TEST(RenderNodes, EachNodeOpensOrNotAndACharacterDeviceNamesItsDriver) {
  testing::TemporaryFolder work;
  const fs::path nodes = work.path() / "dri";
  const fs::path sys = work.path() / "sys";
  fs::create_directories(nodes / "renderD129");                    // a folder does not open for writing
  fs::create_directories(sys / "1:3" / "device");                  // /dev/null's entry, with a driver
  fs::create_directories(sys / "1:5" / "device");                  // /dev/zero's, without one
  fs::create_symlink("../../../bus/platform/drivers/vgem", sys / "1:3" / "device" / "driver");
  std::ofstream(nodes / "renderD128").put('\0');                  // a plain file: no driver to read
  fs::create_symlink("/dev/null", nodes / "renderD130");
  fs::create_symlink(work.path() / "gone", nodes / "renderD131");  // nothing to open
  fs::create_symlink("/dev/zero", nodes / "renderD132");
  std::ofstream(nodes / "card0").put('\0');                        // display nodes are not asked
  std::ofstream(nodes / "by-path").put('\0');

  using Row = std::tuple<std::string, bool, std::string>;
  EXPECT_EQ(fields(render_nodes(nodes, sys)), (std::vector<Row>{{"renderD128", true, ""},
                                                                {"renderD129", false, ""},
                                                                {"renderD130", true, "vgem"},
                                                                {"renderD131", false, ""},
                                                                {"renderD132", true, ""}}));
}

TEST(RenderNodes, AMissingOrEmptyFolderHasNone) {
  testing::TemporaryFolder work;
  EXPECT_TRUE(render_nodes(work.path() / "missing", work.path()).empty());
  EXPECT_TRUE(render_nodes(work.path(), work.path()).empty());
  EXPECT_TRUE(render_nodes(work.path() / "missing").empty());  // and against the real device tree
}

}  // namespace
}  // namespace qiv::platform::gtk
