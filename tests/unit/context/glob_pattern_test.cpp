/*
 * Pins GlobPattern's matching to POSIX fnmatch called with no flags, case by case. It also checks
 * that a text holding a NUL byte is refused outright.
 */
#include "context/glob_pattern.hpp"

#include <fnmatch.h>

#include <gtest/gtest.h>

#include <string>

namespace qiv::context {
namespace {

TEST(GlobPattern, MatchesAsFnmatchWithNoFlags) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},      // case-sensitive
      {"main", "main ", false},     // the whole text
      {"main", "", false},
      {"*", "", true},
      {"https://*", "https://example.com/a/b?c#d", true},  // '*' crosses slashes
      {"https://*", "http://example.com", false},
      {"mailto:*", "mailto:someone@example.com", true},
      {"mailto:*", "MAILTO:someone@example.com", false},
      {"tel:*", "tel:", true},
      {"win-?", "win-1", true},
      {"win-?", "win-12", false},
      {"win-[0-9]", "win-7", true},
      {"win-[!0-9]", "win-7", false},
      {"a\\*", "a*", true},         // a backslash escapes
      {"a\\*", "ab", false},
      {"*.example", ".example", true},  // a leading dot is not special
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GlobPattern(c.pattern).matches(c.text), c.matches) << c.pattern << " ~ " << c.text;
    // Flags 0 means no FNM_PATHNAME, FNM_PERIOD or FNM_NOESCAPE. That is why '*' crosses slashes,
    // a leading dot is ordinary and a backslash escapes.
    EXPECT_EQ(::fnmatch(c.pattern, c.text, 0) == 0, c.matches) << "the same answer as fnmatch";
  }
}

TEST(GlobPattern, ATextWithANulByteNeverMatches) {
  // fnmatch stops at the first NUL, so to it "main\0evil" would look like "main". GlobPattern
  // instead rejects the whole 9-character text, even against "*".
  const std::string text("main\0evil", 9);
  EXPECT_FALSE(GlobPattern("main").matches(text));
  EXPECT_FALSE(GlobPattern("*").matches(text));
  EXPECT_TRUE(GlobPattern("main").matches(std::string_view(text).substr(0, 4)));
}

}  // namespace
}  // namespace qiv::context
