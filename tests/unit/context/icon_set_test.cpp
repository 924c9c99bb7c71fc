/*
 * Checks the icon files in the source tree against the code that uses them. The default window
 * icon must equal both the decoded 32x32 PNG and the first image in icon.ico, and every bundle
 * icon path must exist. The PNGs and ICO entries must have their stated sizes; the ICO directory
 * is parsed by hand with little_endian. The PNG decoder's error path is checked on empty, foreign,
 * truncated and missing input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "context/application_config.hpp"
#include "context/window_icon.hpp"
#include "icons/png_rgba.hpp"

namespace qiv::context {
namespace {

// QIV_SOURCE_DIR is supplied at compile time, and every file path in these tests is built under
// it.
const std::string icons = std::string(QIV_SOURCE_DIR) + "/icons/";

// A file that cannot be opened yields an empty vector, which the bundle-icon check treats as
// missing.
std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Assembles a bytes-long value starting at at, with the last byte most significant: bytes {6, 0}
// give 6. at() throws past the end, and the test framework reports that as a failure.
std::uint32_t little_endian(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}

std::array<std::uint8_t, 4> pixel(std::span<const std::uint8_t> rgba, int x, int y) {
  // Pixels run row by row, 32 to a row, four bytes each: (16, 2) starts at (2 * 32 + 16) * 4 =
  // 320. x and y must lie in 0 to 31.
  const std::size_t at = (static_cast<std::size_t>(y) * 32 + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

TEST(WindowIcon, Is32By32RgbaWithThePixelsOfThe32PixelImage) {
  const WindowIcon icon = default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);

  const RgbaDecode png = decode_png_rgba_file(icons + "32x32.png");
  ASSERT_TRUE(png.image) << png.error;
  EXPECT_EQ(png.image->width, 32u);
  EXPECT_EQ(png.image->height, 32u);
  EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), png.image->pixels.begin(), png.image->pixels.end()));
}

TEST(WindowIcon, ShowsTheRedRoundedSquareWithWhiteLettersInStraightRgba) {
  const auto rgba = default_window_icon().rgba;
  const std::array<std::uint8_t, 4> body{196, 69, 69, 255};
  EXPECT_EQ(pixel(rgba, 0, 16), body);   // middle of the left edge
  EXPECT_EQ(pixel(rgba, 16, 2), body);   // middle of the top edge
  EXPECT_EQ(pixel(rgba, 0, 0)[3], 0);    // rounded corners are transparent
  EXPECT_EQ(pixel(rgba, 31, 31)[3], 0);
  int white = 0;
  for (int y = 10; y < 22; ++y)
    for (int x = 0; x < 32; ++x) white += pixel(rgba, x, y) == std::array<std::uint8_t, 4>{255, 255, 255, 255};
  EXPECT_GT(white, 20) << "the letters run across the middle";
}

TEST(IconSet, EveryBundleIconExistsAndThePngsHaveTheirSizes) {
  for (const auto& path : make_application_config().bundle.icon)
    EXPECT_FALSE(read_file(std::string(QIV_SOURCE_DIR) + "/" + path).empty()) << path;

  const std::pair<const char*, std::uint32_t> pngs[] = {
      {"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.png", 512}};
  for (const auto& [name, size] : pngs) {
    const RgbaDecode png = decode_png_rgba_file(icons + name);
    ASSERT_TRUE(png.image) << png.error;
    EXPECT_EQ(png.image->width, size) << name;
    EXPECT_EQ(png.image->height, size) << name;
  }
}

TEST(IconSet, IcoHoldsSixPngImagesInOrderAndItsFirstIsTheWindowIcon) {
  const std::vector<std::uint8_t> ico = read_file(icons + "icon.ico");
  ASSERT_GE(ico.size(), 6u);
  // The six-byte header holds a zero reserved word, type 1 and the image count.
  EXPECT_EQ(little_endian(ico, 0, 2), 0u);
  EXPECT_EQ(little_endian(ico, 2, 2), 1u);  // an icon, not a cursor
  ASSERT_EQ(little_endian(ico, 4, 2), 6u);

  const std::uint32_t sizes[] = {32, 16, 24, 48, 64, 256};
  for (std::size_t i = 0; i < 6; ++i) {
    // Directory entries are 16 bytes each after the header, so image 5's entry starts at 6 + 80 =
    // 86.
    const std::size_t entry = 6 + 16 * i;
    // A width byte of 0 stands for 256, since one byte cannot hold it.
    const std::uint32_t edge = ico.at(entry) == 0 ? 256 : ico.at(entry);
    EXPECT_EQ(edge, sizes[i]);
    EXPECT_EQ(little_endian(ico, entry + 6, 2), 32u) << "32 bits a pixel";
    const std::uint32_t length = little_endian(ico, entry + 8, 4);
    const std::uint32_t offset = little_endian(ico, entry + 12, 4);
    // The image must lie wholly inside the file before the span is formed over it.
    ASSERT_LE(std::size_t{offset} + length, ico.size());
    const std::span<const std::uint8_t> image(ico.data() + offset, length);
    // The eight-byte PNG signature, which every PNG-compressed ICO image starts with.
    ASSERT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8), 0) << "image " << i << " is stored as PNG";

    const RgbaDecode png = decode_png_rgba(image);
    ASSERT_TRUE(png.image) << png.error;
    EXPECT_EQ(png.image->width, sizes[i]);
    // The first, 32-pixel image must be the window icon byte for byte.
    if (i == 0) {
      const auto icon = default_window_icon().rgba;
      EXPECT_TRUE(std::equal(icon.begin(), icon.end(), png.image->pixels.begin(), png.image->pixels.end()));
    }
  }
}

TEST(PngDecoding, BadInputGetsAnErrorNotAnImage) {
  const std::vector<std::uint8_t> png = read_file(icons + "32x32.png");
  // Half a valid file: the signature is intact, but the data runs out.
  const std::vector<std::uint8_t> cut(png.begin(), png.begin() + png.size() / 2);
  const std::vector<std::uint8_t> not_png = {'n', 'o', 't', ' ', 'p', 'n', 'g'};

  for (const auto& bytes : {std::vector<std::uint8_t>{}, not_png, cut}) {
    const RgbaDecode decoded = decode_png_rgba(bytes);
    EXPECT_FALSE(decoded.image);
    EXPECT_NE(decoded.error, "");
  }
  const RgbaDecode missing = decode_png_rgba_file(icons + "no-such-icon.png");
  EXPECT_FALSE(missing.image);
  // A missing file's error names the path that was tried.
  EXPECT_NE(missing.error.find("no-such-icon.png"), std::string::npos);
}

}  // namespace
}  // namespace qiv::context
