#pragma once
// The addresses the link opener may hand to the desktop: its scope's entries, each an object
// whose `url` is a glob pattern over the whole address.

#include <optional>
#include <string>
#include <string_view>

#include "context/permission_table.hpp"

namespace qiv::framework {

// None when the scope admits the address; otherwise the refusal text. A denying entry wins over
// an allowing one, and an address to be opened with a named program is always refused.
std::optional<std::string> check_url_scope(const context::Scope& scope, std::string_view url,
                                           std::optional<std::string_view> program);

}  // namespace qiv::framework
