#pragma once
// A semantic version (MAJOR.MINOR.PATCH[-PRE][+BUILD]) held in parsed form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qiv::context {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;     // dot-separated identifiers after '-'; empty when none
  std::string build_metadata;  // dot-separated identifiers after '+'; empty when none

  bool operator==(const SemanticVersion&) const = default;

  std::string to_string() const;
};

// The outcome of parsing a version text: the version, or why the text is not one.
struct SemanticVersionParse {
  std::optional<SemanticVersion> version;
  std::string error;  // empty on success
};

SemanticVersionParse parse_semantic_version(std::string_view text);

}  // namespace qiv::context
