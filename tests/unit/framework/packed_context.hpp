#pragma once
// The context as the executable builds it, from the packed files of this build.

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"

namespace qiv::testing {

inline context::ApplicationContext packed_context() { return qiv_lib::run_inner(context::packed_asset_table()); }

}  // namespace qiv::testing
