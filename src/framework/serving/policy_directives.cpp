/*
 * Parses a content-security policy into named directives kept in first-seen order, and writes them
 * back in a normalised form. parse splits at each ';' and breaks each piece into words with
 * words_of. It hands the first word to directive(), which finds or appends the entry, and replaces
 * that entry's sources with the remaining words. write joins the entries again with single spaces
 * and "; ".
 */
#include "framework/serving/policy_directives.hpp"

#include <algorithm>

namespace qiv::framework {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The words of one directive; runs of blanks separate, they do not make empty words.
std::vector<std::string> words_of(std::string_view piece) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < piece.size()) {
    while (i < piece.size() && is_space(piece[i])) ++i;
    const std::size_t start = i;
    while (i < piece.size() && !is_space(piece[i])) ++i;
    // A piece of only blanks yields no words, so ";;" or a trailing ';' adds no directive.
    if (i > start) words.emplace_back(piece.substr(start, i - start));
  }
  return words;
}

}  // namespace

PolicyDirectives PolicyDirectives::parse(std::string_view policy) {
  PolicyDirectives directives;
  std::size_t start = 0;
  // The <= reads the piece after the final ';'. For "a b;" (size 4) that piece runs from 4 to 4
  // and is empty, and start becomes 5, which ends the loop.
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::vector<std::string> words = words_of(policy.substr(start, end - start));
    if (!words.empty()) {
      // A repeated name keeps its first position but its sources are replaced, so "a x; b; a y"
      // writes back as "a y; b".
      PolicyDirective& directive = directives.directive(words.front());
      directive.sources.assign(std::make_move_iterator(words.begin() + 1),
                               std::make_move_iterator(words.end()));
    }
    start = end + 1;
  }
  return directives;
}

PolicyDirective& PolicyDirectives::directive(std::string_view name) {
  auto found = std::find_if(entries_.begin(), entries_.end(),
                            [&](const PolicyDirective& d) { return d.name == name; });
  if (found != entries_.end()) return *found;
  return entries_.emplace_back(PolicyDirective{std::string(name), {}});
}

std::string PolicyDirectives::write() const {
  std::string text;
  for (const PolicyDirective& directive : entries_) {
    // The separator goes only between entries, so an empty policy writes as an empty string.
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const std::string& source : directive.sources) {
      text += ' ';
      text += source;
    }
  }
  return text;
}

}  // namespace qiv::framework
