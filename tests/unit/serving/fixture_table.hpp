#pragma once
// The table packed from tests/unit/serving/fixture_web.

#include "context/asset_table.hpp"

namespace qiv::serving_test {

const context::AssetTable& fixture_asset_table();

}  // namespace qiv::serving_test
