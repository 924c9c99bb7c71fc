#pragma once
// A glob pattern as libc's fnmatch reads it with no flags: '*' matches any run of characters,
// '/' included, and matching is case-sensitive over the whole text.

#include <string>
#include <string_view>

namespace qiv::context {

class GlobPattern {
 public:
  explicit GlobPattern(std::string pattern) : pattern_(std::move(pattern)) {}

  // A text with a NUL byte never matches: fnmatch would see only the part before it.
  bool matches(std::string_view text) const;

  const std::string& text() const { return pattern_; }

  bool operator==(const GlobPattern&) const = default;

 private:
  std::string pattern_;
};

}  // namespace qiv::context
