/*
 * Encodes bytes as Z85, taking each four-byte group big-endian as one 32-bit number and writing it
 * as five base-85 digits.
 */
#include "framework/bridge/z85.hpp"

namespace qiv::framework {
namespace {

constexpr char alphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string text;
  text.reserve(bytes.size() / 4 * 5);
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    std::uint32_t value = std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
                          std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
    char group[5];
    // Most significant digit first: bytes 0,0,0,1 give value 1, so the digits are 0,0,0,0,1; five
    // digits suffice because 85^5 exceeds 2^32.
    for (int i = 4; i >= 0; --i) {
      group[i] = alphabet[value % 85];
      value /= 85;
    }
    text.append(group, 5);
  }
  return text;
}

}  // namespace qiv::framework
