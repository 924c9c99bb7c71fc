#pragma once
// The user's interface language as the web view is to report it (navigator.language): a
// BCP 47 tag such as "en-US", worked out from the POSIX locale variables.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qiv::framework {

// Reads one variable of the process environment; none when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as it does for
// the C library. Its language and territory become the tag ("de_DE.UTF-8@euro" -> "de-DE");
// "C", "POSIX", no variable at all, or a value that names no language give "en-US".
std::string interface_language(const EnvironmentLookup& variable);

}  // namespace qiv::framework
