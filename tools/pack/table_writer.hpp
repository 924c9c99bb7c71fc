#pragma once
// Writes the generated C++ source that holds the packed table.

#include <span>
#include <string>
#include <string_view>

#include "tools/pack/packed_file.hpp"

namespace qiv::pack {

struct TableSource {
  std::string_view header;    // included first; declares the function
  std::string_view function;  // qualified name of the function that returns the table
};

// Files in table order. Scripts (".js") give the global hash list; pages (".html") get an
// entry, with an empty list, in the per-page map.
std::string write_table(std::span<const PackedFile> files, const TableSource& source);

}  // namespace qiv::pack
