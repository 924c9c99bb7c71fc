/*
 * Turns the deciding POSIX locale variable into a BCP 47 tag, or "en-US". tag_of cuts off the
 * codeset and modifier and rejects "C" and "POSIX". It then requires a 2-3 letter language and,
 * when a separator follows, a two-letter or three-digit territory. Language comes out in lower
 * case and territory in upper case.
 */
#include "framework/window/interface_language.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace qiv::framework {
namespace {

constexpr std::string_view fallback = "en-US";

bool all_of(std::string_view text, int (*test)(int)) {
  // Each char goes through unsigned char so the <cctype> test never gets a negative value.
  return std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

std::string with_case(std::string_view text, int (*convert)(int)) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
  return out;
}

// language[_territory][.codeset][@modifier]; the codeset and modifier say nothing of the language.
std::optional<std::string> tag_of(std::string_view locale) {
  // Cutting at the first '.' or '@' removes both codeset and modifier: "sr_RS@latin" becomes
  // "sr_RS".
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return std::nullopt;
  // '-' is accepted as a separator too, so "pt-br" works like "pt_BR" and both give "pt-BR".
  const auto separator = locale.find_first_of("_-");
  const std::string_view language = locale.substr(0, separator);
  if (language.size() < 2 || language.size() > 3 || !all_of(language, std::isalpha)) return std::nullopt;
  if (separator == std::string_view::npos) return with_case(language, std::tolower);
  const std::string_view territory = locale.substr(separator + 1);
  // A two-letter country or a three-digit area such as 419 (Latin America).
  const bool country = territory.size() == 2 && all_of(territory, std::isalpha);
  const bool area = territory.size() == 3 && all_of(territory, std::isdigit);
  // Any other territory, such as "USA" or the empty one in "en_", rejects the whole locale instead
  // of dropping the territory.
  if (!country && !area) return std::nullopt;
  return with_case(language, std::tolower) + "-" + with_case(territory, std::toupper);
}

}  // namespace

std::string interface_language(const EnvironmentLookup& variable) {
  for (std::string_view name : std::array<std::string_view, 3>{"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = variable(name);
    if (!value || value->empty()) continue;
    // The first non-empty variable decides even when it names no language: LC_ALL=foo gives
    // "en-US" without consulting LANG.
    return tag_of(*value).value_or(std::string(fallback));
  }
  return std::string(fallback);
}

}  // namespace qiv::framework
