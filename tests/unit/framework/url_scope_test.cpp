// The opener's URL scope as the built context carries it: which addresses the open-URL command
// admits, and the refusal texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "framework/components/url_scope.hpp"

namespace qiv {
namespace {

const context::Scope& opener_scope() {
  static const context::ApplicationContext built = qiv_lib::run_inner(context::packed_asset_table());
  return built.authority.table().global_scopes.at("opener");
}

TEST(UrlScope, AdmitsTheFourSchemesAndRefusesLookAlikes) {
  const struct {
    const char* url;
    bool admitted;
  } cases[] = {
      {"https://example.com/docs?q=1#top", true},
      {"http://example.com/", true},
      {"mailto:someone@example.com", true},
      {"tel:+15550100", true},
      {"https://", true},  // "*" matches the empty rest too
      {"https://a/b/c/d", true},  // "*" runs across slashes
      {"mailto:", true},
      {"https:evil.example", false},  // no slashes after the scheme
      {"https:/example.com", false},
      {"HTTP://example.com/", false},  // case-sensitive: a parsed address is never in capitals
      {"Https://example.com/", false},
      {"MAILTO:someone@example.com", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com/", false},
      {"data:text/html,<b>hi</b>", false},
      {" https://example.com/", false},  // the whole text must match, from its first character
      {"xhttps://example.com/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framework::check_url_scope(opener_scope(), c.url, std::nullopt).has_value(), !c.admitted) << c.url;
  }
}

TEST(UrlScope, AnAddressWithANulByteIsRefused) {
  const std::string with_nul("https://example.com/\0evil", 25);
  EXPECT_EQ(framework::check_url_scope(opener_scope(), with_nul, std::nullopt),
            "Not allowed to open url " + with_nul);
}

TEST(UrlScope, RefusalTextsNameTheAddressAndTheProgram) {
  EXPECT_EQ(framework::check_url_scope(opener_scope(), "file:///etc/passwd", std::nullopt),
            "Not allowed to open url file:///etc/passwd");
  EXPECT_EQ(framework::check_url_scope(opener_scope(), "ftp://x/", "firefox"), "Not allowed to open url ftp://x/ with firefox");
  // No entry of the scope names a program, so naming one refuses even an admitted address.
  EXPECT_EQ(framework::check_url_scope(opener_scope(), "https://example.com/", "/bin/sh"),
            "Not allowed to open url https://example.com/ with /bin/sh");
}

TEST(UrlScope, ADenyingEntryWinsOverAnAllowingOne) {
  context::Scope scope;
  scope.allow = {{{"url", "https://*"}}};
  scope.deny = {{{"url", "https://*.evil.example/*"}}};
  EXPECT_EQ(framework::check_url_scope(scope, "https://ok.example/", std::nullopt), std::nullopt);
  EXPECT_EQ(framework::check_url_scope(scope, "https://a.evil.example/x", std::nullopt),
            "Not allowed to open url https://a.evil.example/x");
}

TEST(UrlScope, EntriesOfAnotherShapeAdmitNothing) {
  context::Scope scope;
  scope.allow = {"https://*", {{"url", 7}}, {{"path", "https://*"}}};
  EXPECT_TRUE(framework::check_url_scope(scope, "https://example.com/", std::nullopt).has_value());
}

}  // namespace
}  // namespace qiv
