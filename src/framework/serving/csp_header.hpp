#pragma once
// The "Content-Security-Policy" header of a served page: the configured policy plus the packed
// files' hashes and a fresh nonce for every nonce marker in the page.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "context/asset_table.hpp"
#include "framework/serving/random_fill.hpp"

namespace qiv::framework {

// Written into a page where an inline script or style element is to carry a nonce.
inline constexpr std::string_view script_nonce_marker = "__QIV_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_marker = "__QIV_STYLE_NONCE__";

struct PagePolicyInput {
  std::string_view policy;                       // the configured policy text
  std::span<const context::PolicyHash> hashes;   // for all pages first, then the page's own
  bool may_modify = true;                        // may add nonces and hashes
};

// The header text; replaces the markers in page_text. None when the random source failed,
// since a guessable nonce would defeat the policy.
std::optional<std::string> build_page_policy(const PagePolicyInput& input, std::string& page_text,
                                             const RandomFill& random);

}  // namespace qiv::framework
