#pragma once
// Brotli at its best quality with a 22-bit window: the packed files are made once and read often.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qiv::pack {

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes);

}  // namespace qiv::pack
