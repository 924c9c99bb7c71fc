/*
 * Compresses the buffer in one call into space of Brotli's worst-case size, then trims it to the
 * bytes written; failure yields no value.
 */
#include "tools/pack/brotli_compress.hpp"

#include <brotli/encode.h>

namespace qiv::pack {

std::optional<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes) {
  constexpr int window_bits = 22;
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  // The bound is zero when the input is too large to size.
  if (out.empty() ||
      !BrotliEncoderCompress(BROTLI_MAX_QUALITY, window_bits, BROTLI_MODE_GENERIC, bytes.size(),
                             bytes.data(), &size, out.data())) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

}  // namespace qiv::pack
