#pragma once
// How deeply a JSON text nests, found without parsing it.

#include <cstddef>
#include <string_view>

namespace qiv::framework {

// Whether the text opens more than `limit` arrays and objects inside one another. Brackets
// within strings do not count. A linear scan with no recursion, so it is safe on any text,
// however deep, before a parser or a copy of the parsed value would recurse through it.
bool nests_deeper_than(std::string_view json, std::size_t limit);

}  // namespace qiv::framework
