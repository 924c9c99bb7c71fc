#pragma once
// Draws from the system's random source; false when the source failed. A function, so tests
// can fix the numbers.

#include <cstdint>
#include <functional>
#include <span>

namespace qiv::framework {

using RandomFill = std::function<bool(std::span<std::uint8_t>)>;

}  // namespace qiv::framework
