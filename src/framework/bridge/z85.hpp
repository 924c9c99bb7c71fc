#pragma once
// Z85, the ZeroMQ Base-85 text form of binary data: five characters for every four bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qiv::framework {

// None when the length is not a multiple of four, which Z85 cannot write.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace qiv::framework
