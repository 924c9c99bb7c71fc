#include "framework/components/url_scope.hpp"

#include <algorithm>
#include <vector>

#include "context/glob_pattern.hpp"

namespace qiv::framework {
namespace {

// An entry names the program it lets open its addresses as `app`; one without it lets none, so
// a page cannot pick the program that runs.
bool entry_matches(const nlohmann::json& entry, std::string_view url, std::optional<std::string_view> program) {
  if (!entry.is_object()) return false;
  const auto pattern = entry.find("url");
  if (pattern == entry.end() || !pattern->is_string()) return false;
  if (!context::GlobPattern(pattern->get<std::string>()).matches(url)) return false;
  if (!program) return true;
  const auto app = entry.find("app");
  return app != entry.end() && app->is_string() && app->get_ref<const std::string&>() == *program;
}

bool any_matches(const std::vector<nlohmann::json>& entries, std::string_view url,
                 std::optional<std::string_view> program) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const nlohmann::json& entry) { return entry_matches(entry, url, program); });
}

}  // namespace

std::optional<std::string> check_url_scope(const context::Scope& scope, std::string_view url,
                                           std::optional<std::string_view> program) {
  if (!any_matches(scope.deny, url, std::nullopt) && any_matches(scope.allow, url, program)) return std::nullopt;
  std::string refusal = "Not allowed to open url " + std::string(url);
  if (program) refusal += " with " + std::string(*program);
  return refusal;
}

}  // namespace qiv::framework
