// QIV as shipped, on the real platform, except that the page it serves carries the benchmark's
// probe: a platform that passes everything through and wraps the web view's scheme handlers.

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "startup_probe.hpp"
#include "tests/support/scheme_wrapping_platform.hpp"

int main() {
  qiv::probe::SchemeWrappingPlatform platform(qiv::platform::make_platform(), [](qiv::platform::ResourceHandler handler) {
    return qiv::probe::with_probe(std::move(handler), qiv::bench::startup_probe());
  });
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
