#include "framework/serving/utf8_repair.hpp"

namespace qiv::framework {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at the front of bytes, or of its maximal
// ill-formed subpart (at least 1) when ok is false.
std::size_t sequence_at(std::span<const std::uint8_t> bytes, bool& ok) {
  const std::uint8_t lead = bytes[0];
  ok = true;
  if (lead < 0x80) return 1;

  std::size_t continuations;
  std::uint8_t low = 0x80, high = 0xBF;  // bounds of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ok = false;
    return 1;
  }

  for (std::size_t i = 1; i <= continuations; ++i) {
    if (i >= bytes.size() || bytes[i] < low || bytes[i] > high) {
      ok = false;
      return i;
    }
    low = 0x80;
    high = 0xBF;
  }
  return continuations + 1;
}

}  // namespace

bool is_valid_utf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    bool ok;
    i += sequence_at(bytes.subspan(i), ok);
    if (!ok) return false;
  }
  return true;
}

std::string repair_utf8(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    bool ok;
    const std::size_t length = sequence_at(bytes.subspan(i), ok);
    if (ok) {
      text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
    } else {
      text += replacement;
    }
    i += length;
  }
  return text;
}

}  // namespace qiv::framework
