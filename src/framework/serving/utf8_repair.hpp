#pragma once
// Text from bytes that should be UTF-8: each ill-formed run becomes one U+FFFD.

#include <cstdint>
#include <span>
#include <string>

namespace qiv::framework {

bool is_valid_utf8(std::span<const std::uint8_t> bytes);

// Replaces each maximal ill-formed subsequence with U+FFFD, the way web engines decode.
std::string repair_utf8(std::span<const std::uint8_t> bytes);

}  // namespace qiv::framework
