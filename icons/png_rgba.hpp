#pragma once
// Decodes a PNG image to 8-bit RGBA with straight alpha, rows top to bottom (libpng's simplified API).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qiv::context {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

struct RgbaDecode {
  std::optional<RgbaImage> image;
  std::string error;  // empty on success
};

RgbaDecode decode_png_rgba(std::span<const std::uint8_t> png);
RgbaDecode decode_png_rgba_file(const std::filesystem::path& path);

}  // namespace qiv::context
