#include "lib/run.hpp"

#include <cstdio>
#include <cstdlib>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"

namespace qiv_lib {

void run() {
  auto platform = qiv::platform::make_platform();
  const int code = run_application(*platform, [] { return run_inner(qiv::context::packed_asset_table()); });
  if (code == 0) return;
  // A failed start-up ends at once, without unwinding or the platform's clean-up.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace qiv_lib
