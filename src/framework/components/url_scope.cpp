#include "framework/components/url_scope.hpp"

#include <algorithm>
#include <vector>

#include "context/glob_pattern.hpp"

namespace qiv::framework {
namespace {

bool entry_matches(const nlohmann::json& entry, std::string_view url) {
  if (!entry.is_object()) return false;
  const auto pattern = entry.find("url");
  return pattern != entry.end() && pattern->is_string() && context::GlobPattern(pattern->get<std::string>()).matches(url);
}

bool any_matches(const std::vector<nlohmann::json>& entries, std::string_view url) {
  return std::any_of(entries.begin(), entries.end(), [&](const nlohmann::json& entry) { return entry_matches(entry, url); });
}

}  // namespace

std::optional<std::string> check_url_scope(const context::Scope& scope, std::string_view url,
                                           std::optional<std::string_view> program) {
  // Entries name addresses only, never a program to open them with, so a page cannot pick the
  // program that runs.
  if (!program && !any_matches(scope.deny, url) && any_matches(scope.allow, url)) return std::nullopt;
  std::string refusal = "Not allowed to open url " + std::string(url);
  if (program) refusal += " with " + std::string(*program);
  return refusal;
}

}  // namespace qiv::framework
