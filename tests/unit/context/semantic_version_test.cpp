/*
 * Checks parse_semantic_version against two tables. Accepted texts must give the listed fields, an
 * empty error, and a to_string that gives back the exact input. Refused texts must give no version
 * and an error that quotes the input and then states the reason. A text holding a NUL byte is
 * checked on its own, because only an explicit length can carry it to the parser.
 */
#include "context/semantic_version.hpp"

#include <gtest/gtest.h>

namespace qiv::context {
namespace {

TEST(SemanticVersion, ParsesCoreVersionPreReleaseAndBuildMetadata) {
  // Each accepted text is paired with the fields it must parse into, in the order major, minor,
  // patch, pre-release, build.
  struct Case {
    const char* text;
    SemanticVersion expected;
  };
  const Case cases[] = {
      {"0.1.0", {0, 1, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
      {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
      {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
      {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
      {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
      {"1.0.0+001", {1, 0, 0, "", "001"}},  // build metadata may have leading zeros
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_semantic_version(c.text);
    ASSERT_TRUE(parsed.version) << c.text << ": " << parsed.error;
    EXPECT_EQ(*parsed.version, c.expected) << c.text;
    EXPECT_EQ(parsed.error, "");
    // Round trip: printing the parsed value must give back the text exactly, so the build metadata
    // "001" keeps its leading zeros.
    EXPECT_EQ(parsed.version->to_string(), c.text);
  }
}

TEST(SemanticVersion, RefusesMalformedTextsWithTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "the text is empty"},
      {"1", "expected MAJOR.MINOR.PATCH"},
      {"1.2", "expected MAJOR.MINOR.PATCH"},
      {"1.2.3.4", "expected MAJOR.MINOR.PATCH"},
      {".1.2", "major version is missing"},
      {"1..2", "minor version is missing"},
      {"1.2.", "patch version is missing"},
      {"v1.2.3", "major version is not a number"},
      {" 1.2.3", "major version is not a number"},
      {"1.2.3 ", "patch version is not a number"},
      {"1.x.3", "minor version is not a number"},
      {"01.2.3", "major version has a leading zero"},
      {"1.02.3", "minor version has a leading zero"},
      {"1.2.03", "patch version has a leading zero"},
      {"18446744073709551616.0.0", "major version is too large"},
      {"1.2.3-", "empty pre-release identifier"},
      {"1.2.3-alpha..1", "empty pre-release identifier"},
      {"1.2.3-alpha.", "empty pre-release identifier"},
      {"1.2.3-01", "leading zero in numeric pre-release identifier \"01\""},
      {"1.2.3-al_pha", "invalid character in pre-release identifier \"al_pha\""},
      {"1.2.3+", "empty build metadata identifier"},
      {"1.2.3+a+b", "invalid character in build metadata identifier \"a+b\""},
      {"1.2.3+é", "invalid character in build metadata identifier \"é\""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_semantic_version(c.text);
    EXPECT_FALSE(parsed.version) << c.text;
    // The whole message is fixed. For "1..2" it reads: invalid version "1..2": minor version is
    // missing.
    EXPECT_EQ(parsed.error, "invalid version \"" + std::string(c.text) + "\": " + c.reason);
  }
}

TEST(SemanticVersion, AVersionTextWithANulByteIsRefused) {
  // The explicit length 6 keeps the trailing NUL in the view; built from a plain C string it would
  // stop there and parse as the valid "1.2.3".
  const auto parsed = parse_semantic_version(std::string_view("1.2.3\0", 6));
  EXPECT_FALSE(parsed.version);
  EXPECT_NE(parsed.error, "");
}

}  // namespace
}  // namespace qiv::context
