#pragma once
// The type of a content from its first bytes: the HTML signatures of the WHATWG MIME Sniffing
// standard and the magic numbers of common binary formats, XML and shell scripts.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qiv::framework {

// None when nothing is recognised. A byte-order mark gives "text/plain".
std::optional<std::string_view> sniff_mime_type(std::span<const std::uint8_t> content);

}  // namespace qiv::framework
