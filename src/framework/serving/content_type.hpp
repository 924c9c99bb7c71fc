#pragma once
// The "Content-Type" of a served file: sniffed from its bytes, else taken from its path's ending.

#include <cstdint>
#include <span>
#include <string_view>

namespace qiv::framework {

// The ending is the text after the last '.' anywhere in the path; ".svg" is never sniffed.
std::string_view content_type_of(std::string_view path, std::span<const std::uint8_t> content);

}  // namespace qiv::framework
