#pragma once
// One file of the front-end folder, ready to be written into the generated table.

#include <cstdint>
#include <string>
#include <vector>

namespace qiv::pack {

struct PackedFile {
  std::string key;                    // "/" + path below the folder, forward slashes
  std::vector<std::uint8_t> text;     // the file as it is on disk
  std::vector<std::uint8_t> brotli;   // the stream that is stored
};

}  // namespace qiv::pack
