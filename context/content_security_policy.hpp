#pragma once
// The content-security policy text of the configuration. It has no script directive: the shell
// adds one with the packed script's hash when it serves the page.

#include <string>
#include <string_view>

namespace qiv::context {

// Each origin is a full https origin with no path or trailing slash.
struct PolicyOrigins {
  std::string_view fonts_stylesheet;
  std::string_view fonts_files;
  std::string_view release_hosting;
};

std::string content_security_policy(const PolicyOrigins& origins);

}  // namespace qiv::context
