/*
 * Test helpers for reading files as bytes, converting between text and byte vectors, compressing
 * and decompressing with Brotli, and a deterministic random source. read_file yields an empty
 * vector when the file cannot be opened, because the stream iterators then read nothing.
 */
#pragma once
// Helpers shared by the serving tests.

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/serving/random_fill.hpp"

namespace qiv::serving_test {

inline std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::string text_of(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> brotli(std::string_view text) {
  // The output is sized to the encoder's worst-case bound and then shrunk to the size written, at
  // quality 5 and window 22.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// Brotli's one-shot decoder, independent of the provider's piecewise one.
inline std::vector<std::uint8_t> unbrotli(std::span<const std::uint8_t> stream, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  std::size_t decoded = size;
  if (BrotliDecoderDecompress(stream.size(), stream.data(), &decoded, out.data()) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    // Any failure returns empty, and that includes a stream that decodes to more than size bytes,
    // so callers can compare the result straight against the expected bytes.
    return {};
  }
  out.resize(decoded);
  return out;
}

// Fills each draw with the bytes n, n, ..., n for n = 1, 2, ...: distinct, known numbers.
inline framework::RandomFill counting_random(int* draws) {
  // The caller owns draws, and its value after the call shows how many fills ran.
  return [draws](std::span<std::uint8_t> buffer) {
    ++*draws;
    for (auto& b : buffer) b = static_cast<std::uint8_t>(*draws);
    return true;
  };
}

}  // namespace qiv::serving_test
