/*
 * Matches text against the stored pattern through fnmatch, and rejects any text that contains a
 * NUL byte.
 */
#include "context/glob_pattern.hpp"

#include <fnmatch.h>

namespace qiv::context {

bool GlobPattern::matches(std::string_view text) const {
  if (text.find('\0') != std::string_view::npos) return false;
  return ::fnmatch(pattern_.c_str(), std::string(text).c_str(), 0) == 0;
}

}  // namespace qiv::context
