/*
 * Decodes PNG data with libpng's simplified API in two steps: reading the header, then finishing
 * into an RGBA buffer sized by PNG_IMAGE_SIZE. Failures return libpng's message as text. The file
 * variant reads the whole file first and prefixes any decode error with the path.
 */
#include "icons/png_rgba.hpp"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace qiv::context {

RgbaDecode decode_png_rgba(std::span<const std::uint8_t> png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return {std::nullopt, std::string("not a readable PNG image: ") + image.message};

  // The format must be set between the two read steps so that PNG_IMAGE_SIZE and the finishing
  // read use RGBA.
  image.format = PNG_FORMAT_RGBA;  // 8-bit sRGB, alpha not premultiplied
  RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 asks for tightly packed rows, matching width times 4 bytes.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string error = std::string("PNG image does not decode: ") + image.message;
    png_image_free(&image);
    return {std::nullopt, std::move(error)};
  }
  return {std::move(out), {}};
}

RgbaDecode decode_png_rgba_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot open " + path.string()};
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return {std::nullopt, "cannot read " + path.string()};
  RgbaDecode decoded = decode_png_rgba(bytes);
  if (!decoded.image) decoded.error = path.string() + ": " + decoded.error;
  return decoded;
}

}  // namespace qiv::context
