/*
 * Parses and prints semantic versions. Build metadata is split off at the first '+', then the
 * pre-release at the first '-' of what remains. Each identifier list is checked, then the core
 * must hold exactly two dots and three numbers read with from_chars. parse writes into the version
 * as it goes. parse_semantic_version discards that partial version on error and prefixes the
 * message with the quoted text.
 */
#include "context/semantic_version.hpp"

#include <algorithm>
#include <charconv>

namespace qiv::context {

namespace {

// ASCII digits only, independent of locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// One of MAJOR, MINOR, PATCH: digits only, no leading zero, within 64 bits.
std::string parse_number(std::string_view digits, std::string_view name, std::uint64_t& out) {
  // Returns an empty string on success. "0" passes and "01" is rejected.
  if (digits.empty()) return std::string(name) + " version is missing";
  if (!std::all_of(digits.begin(), digits.end(), is_digit))
    return std::string(name) + " version is not a number";
  if (digits.size() > 1 && digits.front() == '0')
    return std::string(name) + " version has a leading zero";
  // from_chars reports out-of-range above 18446744073709551615, which gives the "too large"
  // message.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec != std::errc{} || end != digits.data() + digits.size())
    return std::string(name) + " version is too large";
  return {};
}

// Dot-separated identifiers of the pre-release or build part.
std::string check_identifiers(std::string_view part, std::string_view name, bool numeric_without_leading_zero) {
  // Each pass takes the text up to the next dot. A leading, trailing or doubled dot yields an
  // empty identifier and fails.
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = part.find('.', start);
    const std::string_view id = part.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return "empty " + std::string(name) + " identifier";
    if (!std::all_of(id.begin(), id.end(), is_identifier_char))
      return "invalid character in " + std::string(name) + " identifier \"" + std::string(id) + "\"";
    // Only applied to the pre-release part, and only to all-digit identifiers: "01" fails, while
    // "0a" and a build identifier "01" pass.
    if (numeric_without_leading_zero && id.size() > 1 && id.front() == '0' &&
        std::all_of(id.begin(), id.end(), is_digit))
      return "leading zero in numeric " + std::string(name) + " identifier \"" + std::string(id) + "\"";
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
  }
}

std::string parse(std::string_view text, SemanticVersion& v) {
  if (text.empty()) return "the text is empty";

  std::string_view rest = text;
  std::string_view build;
  // An empty build part, as in "1.2.3+", fails as an empty identifier.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    if (auto e = check_identifiers(build, "build metadata", false); !e.empty()) return e;
  }
  std::string_view pre;
  // The search covers only what precedes '+'. Hyphens after the first one stay in the pre-release:
  // "1.0.0-rc-1+b" gives pre-release "rc-1".
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    if (auto e = check_identifiers(pre, "pre-release", true); !e.empty()) return e;
  }

  const auto first = rest.find('.');
  const auto second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (second == std::string_view::npos) return "expected MAJOR.MINOR.PATCH";
  const std::string_view patch = rest.substr(second + 1);
  if (patch.find('.') != std::string_view::npos) return "expected MAJOR.MINOR.PATCH";

  // The numbers are read after the identifiers, so a text bad in both places reports the
  // identifier error.
  if (auto e = parse_number(rest.substr(0, first), "major", v.major); !e.empty()) return e;
  if (auto e = parse_number(rest.substr(first + 1, second - first - 1), "minor", v.minor); !e.empty()) return e;
  if (auto e = parse_number(patch, "patch", v.patch); !e.empty()) return e;
  // These fields are only set once all three numbers have parsed.
  v.pre_release = std::string(pre);
  v.build_metadata = std::string(build);
  return {};
}

}  // namespace

// Example: 1, 2, 3 with "rc.1" and "b5" gives "1.2.3-rc.1+b5"; empty parts are left out.
std::string SemanticVersion::to_string() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build_metadata.empty()) text += "+" + build_metadata;
  return text;
}

SemanticVersionParse parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // Example: invalid version "1.2": expected MAJOR.MINOR.PATCH.
  if (std::string error = parse(text, version); !error.empty())
    return {std::nullopt, "invalid version \"" + std::string(text) + "\": " + error};
  return {std::move(version), {}};
}

}  // namespace qiv::context
