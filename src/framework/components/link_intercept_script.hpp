#pragma once
// The page script of the link opener: hands qualifying link clicks to the open-URL command.

#include <string>

namespace qiv::framework {

inline constexpr const char* open_url_command = "plugin:opener|open_url";

// Installs one click listener on the page's window (bubbling phase) when a document is created.
// It sends the command through the shell's bridge, which must be in the document before it.
std::string link_intercept_script();

}  // namespace qiv::framework
