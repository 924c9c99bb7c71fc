#pragma once
// The front-end files packed from web/ when the executable is built (tools/pack, qiv_packed_web).

#include "context/asset_table.hpp"

namespace qiv::context {

const AssetTable& packed_asset_table();

}  // namespace qiv::context
