// Build-time tool: writes the default window icon's source file from the icon set's 32-pixel PNG,
// so that the compiled icon cannot drift from the committed image.
//
//   qiv_window_icon_source <icon.png> <output.cpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "icons/png_rgba.hpp"

namespace {

std::string source_text(const qiv::context::RgbaImage& icon) {
  std::ostringstream out;
  out << "// Generated at build time from icons/32x32.png by qiv_window_icon_source; do not edit.\n"
      << "#include \"context/window_icon.hpp\"\n\n"
      << "namespace qiv::context {\n\nnamespace {\n\n"
      << "constexpr std::uint8_t pixels[" << icon.pixels.size() << "] = {";
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(icon.pixels[i]) << ",";
  }
  out << "\n};\n\n}  // namespace\n\n"
      << "WindowIcon default_window_icon() { return {" << icon.width << ", " << icon.height << ", pixels}; }\n\n"
      << "}  // namespace qiv::context\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qiv_window_icon_source <icon.png> <output.cpp>\n";
    return 2;
  }
  const auto decoded = qiv::context::decode_png_rgba_file(argv[1]);
  if (!decoded.image) {
    std::cerr << "qiv_window_icon_source: " << decoded.error << "\n";
    return 1;
  }
  const std::string text = source_text(*decoded.image);
  // Written whole or not at all, so a failed run leaves no half file for the build to compile.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << "qiv_window_icon_source: cannot write " << argv[2] << "\n";
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
