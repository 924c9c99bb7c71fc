// The packer: walks the front-end folder and writes the packed table as a C++ source.
// Usage: qiv_pack <folder> <output.cpp> <header to include> <qualified function name>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

#include "tools/pack/brotli_compress.hpp"
#include "tools/pack/packed_file.hpp"
#include "tools/pack/table_writer.hpp"

namespace fs = std::filesystem;

namespace {

bool read_file(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: qiv_pack <folder> <output.cpp> <header> <function>\n";
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path output = argv[2];

  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    std::cerr << "qiv_pack: not a folder: " << folder << "\n";
    return 1;
  }

  std::vector<qiv::pack::PackedFile> files;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    qiv::pack::PackedFile file;
    file.key = "/" + it->path().lexically_relative(folder).generic_string();
    if (!read_file(it->path(), file.text)) {
      std::cerr << "qiv_pack: cannot read " << it->path() << "\n";
      return 1;
    }
    auto brotli = qiv::pack::brotli_compress(file.text);
    if (!brotli) {
      std::cerr << "qiv_pack: cannot compress " << it->path() << "\n";
      return 1;
    }
    file.brotli = std::move(*brotli);
    files.push_back(std::move(file));
  }
  if (error) {
    std::cerr << "qiv_pack: cannot walk " << folder << ": " << error.message() << "\n";
    return 1;
  }
  // The walk's order depends on the file system; the table's must not.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.key < b.key; });

  const std::string source = qiv::pack::write_table(files, {argv[3], argv[4]});

  // Written beside the target and renamed, so an interrupted build leaves no half table.
  fs::path partial = output;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(source.data(), static_cast<std::streamsize>(source.size()));
    if (!out.flush()) {
      std::cerr << "qiv_pack: cannot write " << partial << "\n";
      return 1;
    }
  }
  fs::rename(partial, output, error);
  if (error) {
    std::cerr << "qiv_pack: cannot write " << output << ": " << error.message() << "\n";
    return 1;
  }
  return 0;
}
