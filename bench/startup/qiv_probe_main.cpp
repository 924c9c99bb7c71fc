// QIV as shipped, on the real platform, except that the page it serves carries the benchmark's
// probe: a platform that passes everything through and wraps the web view's scheme handlers.

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "probe_page.hpp"
#include "tests/support/wrapping_platform.hpp"

int main() {
  qiv::testing::WrappingPlatform platform(qiv::platform::make_platform(), qiv::bench::with_probe);
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
