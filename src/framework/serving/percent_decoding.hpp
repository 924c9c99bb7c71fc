#pragma once
// Percent-decoding of a URL path.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qiv::framework {

// Each '%' with two hex digits becomes that byte; any other '%' stays as it is.
std::vector<std::uint8_t> percent_decode(std::string_view text);

}  // namespace qiv::framework
