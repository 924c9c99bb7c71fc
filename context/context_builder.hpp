#pragma once
// Builds the application context from the packed front-end files. Reads no file or setting;
// everything else it holds is compiled in.

#include "context/application_context.hpp"
#include "context/asset_table.hpp"

namespace qiv_lib {

// Called once per process, on the start-up thread. Throws std::logic_error only if the compiled-in
// data were inconsistent, which the unit tests rule out.
qiv::context::ApplicationContext run_inner(qiv::context::AssetTable table);

}  // namespace qiv_lib
