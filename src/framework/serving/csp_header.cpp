/*
 * Builds a page's policy header from the parsed configured policy. When modification is allowed,
 * each script and style nonce marker in the page becomes a fresh random decimal. Those nonces and
 * the matching packed hashes are added to script-src and style-src, and the directives are written
 * out as the header.
 */
#include "framework/serving/csp_header.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/serving/policy_directives.hpp"

namespace qiv::framework {
namespace {

// Replaces each marker by its own random number; the numbers in the order of replacement.
std::optional<std::vector<std::string>> replace_markers(std::string& text, std::string_view marker,
                                                        const RandomFill& random) {
  std::vector<std::string> nonces;
  for (std::size_t at = text.find(marker); at != std::string::npos;
       at = text.find(marker, at)) {
    std::uint8_t bytes[8];
    if (!random(bytes)) return std::nullopt;
    std::uint64_t number;
    // Eight random bytes become one unsigned 64-bit number of up to 20 digits.
    std::memcpy(&number, bytes, sizeof number);
    std::string decimal = std::to_string(number);
    text.replace(at, marker.size(), decimal);
    at += decimal.size();
    nonces.push_back(std::move(decimal));
  }
  return nonces;
}

bool add_sources(PolicyDirectives& directives, std::string& page_text, std::string_view marker,
                 std::string_view directive_name, context::HashKind kind,
                 const PagePolicyInput& input, const RandomFill& random) {
  const auto nonces = replace_markers(page_text, marker, random);
  if (!nonces) return false;

  std::vector<std::string_view> hashes;
  for (const context::PolicyHash& hash : input.hashes) {
    if (hash.kind == kind) hashes.push_back(hash.source);
  }
  // With no nonce and no hash of this kind, the directive is not looked up or changed.
  if (nonces->empty() && hashes.empty()) return true;

  std::vector<std::string>& sources = directives.directive(directive_name).sources;
  // 'self' is added only when missing, never twice.
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
    sources.emplace_back("'self'");
  }
  for (const std::string& nonce : *nonces) sources.push_back("'nonce-" + nonce + "'");
  for (std::string_view hash : hashes) sources.emplace_back(hash);
  return true;
}

}  // namespace

std::optional<std::string> build_page_policy(const PagePolicyInput& input, std::string& page_text,
                                             const RandomFill& random) {
  // Made afresh for every answer, so nothing added here reaches the next one.
  PolicyDirectives directives = PolicyDirectives::parse(input.policy);
  // Script markers are replaced before style markers. If the random source fails on a style
  // marker, page_text already holds script nonces but no header is returned.
  if (input.may_modify) {
    if (!add_sources(directives, page_text, script_nonce_marker, "script-src",
                     context::HashKind::script, input, random) ||
        !add_sources(directives, page_text, style_nonce_marker, "style-src",
                     context::HashKind::style, input, random)) {
      return std::nullopt;
    }
  }
  return directives.write();
}

}  // namespace qiv::framework
