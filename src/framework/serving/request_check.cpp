/*
 * Decides whether a web-view request can become an HTTP request by testing each part against
 * HTTP's grammar. The method and header names must be tokens, header values must pass the
 * field-value test and the address the address test, and the body must not be flagged too long. A
 * single failing part rejects the whole request.
 */
#include "framework/serving/request_check.hpp"

#include <algorithm>
#include <string_view>

namespace qiv::framework {
namespace {

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps 'A'-'Z' onto 'a'-'z' and moves no other byte into that range, so bytes
  // above 0x7F are never token characters.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
           return is_token_char(static_cast<unsigned char>(c));
         });
}

bool is_field_value(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // An empty value passes, unlike an empty token. Tab, every byte from space upward except DEL,
    // and bytes 0x80 and above all pass.
    return c == '\t' || (c >= 0x20 && c != 0x7F);
  });
}

bool is_address(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char ch) {
           const auto c = static_cast<unsigned char>(ch);
           // Space, controls, DEL and every byte above 0x7F fail, so an address carrying raw
           // non-ASCII bytes is rejected.
           return c > 0x20 && c < 0x7F;
         });
}

}  // namespace

bool is_convertible(const platform::ResourceRequest& request) {
  // body_too_long is tested first, and && stops at the first part that fails.
  return !request.body_too_long && is_token(request.method) && is_address(request.url) &&
         std::all_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
           return is_token(header.first) && is_field_value(header.second);
         });
}

}  // namespace qiv::framework
