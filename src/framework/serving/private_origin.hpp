#pragma once
// The origin the page is served from. localStorage is keyed by it: changing it loses every
// user's stored data.

#include <string_view>

namespace qiv::framework {

inline constexpr std::string_view private_scheme = "qiv";
inline constexpr std::string_view private_origin = "qiv://localhost";
// The origin's root: the configured page is the default document and not part of the address.
inline constexpr std::string_view page_address = "qiv://localhost/";

}  // namespace qiv::framework
