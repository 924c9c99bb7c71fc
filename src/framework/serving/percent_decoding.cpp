/*
 * Turns URL-encoded text into raw bytes in one pass, copying each character through unless it
 * starts a valid %XX escape.
 */
#include "framework/serving/percent_decoding.hpp"

namespace qiv::framework {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a non-hex digit, which leaves the '%' to be copied literally.
  return -1;
}

}  // namespace

std::vector<std::uint8_t> percent_decode(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The two digits must both exist: "%41" becomes byte 0x41 and skips both digits, while "a%4"
    // is copied byte for byte.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(static_cast<std::uint8_t>(text[i]));
  }
  return bytes;
}

}  // namespace qiv::framework
