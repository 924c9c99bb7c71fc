// Whether the web view composites, from the devices the platform found.

#include "framework/window/compositing_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qiv::framework {
namespace {

using platform::Compositing;
using platform::GraphicsDevice;

// Checks compositing_for against a table of device lists. Compositing keeps the runtime's default
// whenever some device is both openable by this process and not driven by vgem; even a device
// whose driver is not known counts. It is off when there are no devices, when the only GPU is
// closed, or when all there is is vgem.
struct CompositingCase {
  std::string what;
  std::vector<GraphicsDevice> devices;
  Compositing expected;
};

TEST(CompositingRule, CompositesOnlyWhereAGpuWouldDraw) {
  const CompositingCase cases[] = {
      {"no render node: software GL", {}, Compositing::off},
      {"a GPU", {{"renderD128", true, "i915"}}, Compositing::runtime_default},
      {"a GPU whose driver is not known", {{"renderD128", true, ""}}, Compositing::runtime_default},
      {"a GPU this process may not open", {{"renderD128", false, "amdgpu"}}, Compositing::off},
      {"a virtual device without 3D", {{"renderD128", true, "vgem"}}, Compositing::off},
      {"a virtual device beside a GPU", {{"renderD128", true, "vgem"}, {"renderD129", true, "amdgpu"}},
       Compositing::runtime_default},
      {"a virtual device beside a closed GPU", {{"renderD128", true, "vgem"}, {"renderD129", false, "amdgpu"}},
       Compositing::off},
      {"a closed GPU beside an open one", {{"renderD128", false, "i915"}, {"renderD129", true, "nvidia"}},
       Compositing::runtime_default},
  };
  // Each case carries its description, so a failing expectation names the device list that broke.
  // The vgem-first and closed-first cases show that the order of devices does not decide the
  // outcome.
  for (const CompositingCase& c : cases) EXPECT_EQ(compositing_for(c.devices), c.expected) << c.what;
}

}  // namespace
}  // namespace qiv::framework
