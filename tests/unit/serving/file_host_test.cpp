// Answers of the file host: which file a request gets, its headers, the policy header, errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "context/asset_provider.hpp"
#include "context/packed_asset_table.hpp"
#include "framework/serving/file_host.hpp"
#include "tests/unit/serving/fixture_table.hpp"
#include "tests/unit/serving/serving_support.hpp"

namespace qiv::serving_test {
namespace {

using framework::FileHost;
using framework::FileHostSettings;
using platform::HeaderList;
using platform::ResourceRequest;
using platform::ResourceResponse;

// The internal origin, used both as the host's own and as the page's, and expected back in
// Access-Control-Allow-Origin.
constexpr const char* origin = "qiv://localhost";
// Directives are joined by "; " so directives_of can split them; the page answer adds script-src,
// which this policy lacks.
constexpr const char* policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
    "font-src 'self' https://fonts.gstatic.com; img-src 'self' data:; "
    "connect-src 'self' https://releases.example";

// Both origins are set to origin, with the given policy (nullopt means no policy header),
// modification of the policy allowed and no extra headers.
FileHostSettings settings(std::optional<std::string> csp = policy) {
  return {origin, origin, std::move(csp), true, {}};
}

// The fourth field is the body, left empty.
ResourceRequest request(std::string url, std::string method = "GET", HeaderList headers = {}) {
  return {std::move(method), std::move(url), std::move(headers), {}};
}

// Names compare exactly, so a header with different case is not found; among duplicates the first
// wins.
std::optional<std::string> header(const ResourceResponse& answer, std::string_view name) {
  for (const auto& [n, v] : answer.headers) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// Gives the names in the order the host sent them.
std::vector<std::string> header_names(const ResourceResponse& answer) {
  std::vector<std::string> names;
  for (const auto& entry : answer.headers) names.push_back(entry.first);
  return names;
}

// Splits only on a semicolon followed by one space and gathers the parts into a set, so order is
// ignored: "a; b; c" gives {a, b, c}, while a trailing ";" would stay in the last item.
std::set<std::string> directives_of(const std::string& header_text) {
  std::set<std::string> directives;
  std::size_t start = 0;
  for (std::size_t end; (end = header_text.find("; ", start)) != std::string::npos; start = end + 2) {
    directives.insert(header_text.substr(start, end - start));
  }
  directives.insert(header_text.substr(start));
  return directives;
}

// Serves the packed table with default settings and counts random draws.
class PackedFileHost : public ::testing::Test {
 protected:
  ResourceResponse respond(const ResourceRequest& r) const { return host.respond(r); }
  std::vector<std::uint8_t> file(const char* key) const { return *assets.get(key); }

  // Members initialise in declaration order, so assets and draws exist before host is built from
  // them.
  context::AssetProvider assets{context::packed_asset_table()};
  int draws = 0;
  // counting_random raises draws on each call, so a test can tell how many random draws an answer
  // took.
  FileHost host{assets, settings(), counting_random(&draws)};
};

struct Case {
  const char* url;
  const char* served_key;
  const char* type;
  const char* method = "GET";
};

TEST_F(PackedFileHost, MapsEachAddressOntoItsFileOrTheFallbacks) {
  // Query and fragment are dropped and percent escapes decoded; "." segments, doubled slashes, a
  // backslash and a trailing slash are tolerated, and the method does not change the file.
  // Anything without a file of its own, including a path with "..", undecodable escapes or another
  // origin, gets the page.
  const Case cases[] = {
      {"qiv://localhost/", "/index.html", "text/html"},
      {"qiv://localhost", "/index.html", "text/html"},
      {"qiv://localhost/index.html", "/index.html", "text/html"},
      {"qiv://localhost/index", "/index.html", "text/html"},  // ".html" appended
      {"qiv://localhost/script.js", "/script.js", "text/javascript"},
      {"qiv://localhost/style.css", "/style.css", "text/css"},
      {"qiv://localhost/script.js?v=2#top", "/script.js", "text/javascript"},
      {"qiv://localhost/style.css#a?b", "/style.css", "text/css"},
      {"qiv://localhost/style.css/", "/style.css", "text/css"},
      {"qiv://localhost/%73tyle.css", "/style.css", "text/css"},
      {"qiv://localhost/%2Fstyle.css", "/style.css", "text/css"},
      {"qiv://localhost/./style.css", "/style.css", "text/css"},
      {"qiv://localhost//style.css", "/style.css", "text/css"},
      {"qiv://localhost/\\style.css", "/style.css", "text/css"},
      {"qiv://localhost/style.css", "/style.css", "text/css", "POST"},
      {"qiv://localhost/style.css", "/style.css", "text/css", "OPTIONS"},
      // No file of their own: the page, typed by its bytes whatever the ending.
      {"qiv://localhost/Style.css", "/index.html", "text/html"},
      {"qiv://localhost/missing", "/index.html", "text/html"},
      {"qiv://localhost/missing.js", "/index.html", "text/html"},
      {"qiv://localhost/missing.css/", "/index.html", "text/html"},
      {"qiv://localhost/x/../style.css", "/index.html", "text/html"},  // ".." is not followed
      {"qiv://localhost/%FF%FE", "/index.html", "text/html"},
      {"qiv://localhost/%", "/index.html", "text/html"},
      {"http://elsewhere/style.css", "/index.html", "text/html"},  // not the internal origin
      {"qiv://localhost/index.html", "/index.html", "text/html", "POST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.url);
    const ResourceResponse answer = respond(request(c.url, c.method));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.reason, "OK");
    EXPECT_EQ(header(answer, "Content-Type"), c.type);
    EXPECT_EQ(header(answer, "Access-Control-Allow-Origin"), origin);
    // Only answers that serve the page carry a policy header.
    EXPECT_EQ(header(answer, "Content-Security-Policy").has_value(),
              std::string(c.served_key) == "/index.html");
    EXPECT_TRUE(answer.body == file(c.served_key)) << "body is not " << c.served_key;
  }
  // The packed page holds no nonce marker, so no answer draws random bytes.
  EXPECT_EQ(draws, 0) << "the page has no nonce marker";
}

TEST_F(PackedFileHost, SendsItsHeadersInOrder) {
  EXPECT_EQ(header_names(respond(request("qiv://localhost/"))),
            (std::vector<std::string>{"Access-Control-Allow-Origin", "Content-Type",
                                      "Content-Security-Policy"}));
  EXPECT_EQ(header_names(respond(request("qiv://localhost/script.js"))),
            (std::vector<std::string>{"Access-Control-Allow-Origin", "Content-Type"}));

  FileHostSettings with_extra = settings();
  // Extra headers are sent before the host's own, in their configured order.
  with_extra.extra_headers = {{"X-One", "1"}, {"X-Two", "2"}};
  const FileHost host(assets, with_extra, counting_random(&draws));
  EXPECT_EQ(header_names(host.respond(request("qiv://localhost/"))),
            (std::vector<std::string>{"X-One", "X-Two", "Access-Control-Allow-Origin",
                                      "Content-Type", "Content-Security-Policy"}));
}

TEST_F(PackedFileHost, PagePolicyIsTheConfiguredOneWithTheScriptHashAdded) {
  const auto csp = header(respond(request("qiv://localhost/")), "Content-Security-Policy");
  ASSERT_TRUE(csp);
  // script-src, absent from the configured policy, is added with 'self' and the packed global
  // hash.
  EXPECT_EQ(directives_of(*csp),
            (std::set<std::string>{
                "default-src 'self'",
                "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com",
                "font-src 'self' https://fonts.gstatic.com",
                "img-src 'self' data:",
                "connect-src 'self' https://releases.example",
                "script-src 'self' " + std::string(context::packed_asset_table().global_hashes[0].source),
            }));
  // The directive set ignores separators, so the absence of a trailing semicolon is checked on its
  // own.
  EXPECT_NE(csp->back(), ';');
}

TEST_F(PackedFileHost, PolicyFollowsTheSettings) {
  const FileHost no_policy(assets, settings(std::nullopt), counting_random(&draws));
  const ResourceResponse plain = no_policy.respond(request("qiv://localhost/"));
  EXPECT_EQ(plain.status, 200);
  EXPECT_FALSE(header(plain, "Content-Security-Policy"));

  // With modification off, the policy is still tidied: the doubled space and the space before ";"
  // go, and of the two img-src directives the output holds only the later, img-src 'self'.
  FileHostSettings unmodified = settings("default-src  'self' ;img-src data:; img-src 'self'");
  unmodified.may_modify_csp = false;
  const FileHost fixed(assets, unmodified, counting_random(&draws));
  EXPECT_EQ(header(fixed.respond(request("qiv://localhost/")), "Content-Security-Policy"),
            "default-src 'self'; img-src 'self'");
}

TEST_F(PackedFileHost, RequestsThatAreNotHttpGetABareBadRequest) {
  ResourceRequest long_body = request("qiv://localhost/", "POST");
  // body_too_long alone makes the request bad, whatever its method and address.
  long_body.body_too_long = true;  // the backend left it unread
  // Also bad: a header value with a line break or a NUL byte, a header name that is empty or holds
  // a space, a method with a space or no method, an address with a space, and no address.
  const ResourceRequest bad[] = {
      long_body,
      request("qiv://localhost/", "GET", {{"Accept", "text/html\r\nX-Injected: 1"}}),
      request("qiv://localhost/", "GET", {{"Bad Name", "x"}}),
      request("qiv://localhost/", "GET", {{"", "x"}}),
      request("qiv://localhost/", "GET", {{"Accept", std::string("a\0b", 3)}}),
      request("qiv://localhost/", "GE T"),
      request("qiv://localhost/", ""),
      request("qiv://localhost/a b"),
      request(""),
  };
  for (const ResourceRequest& r : bad) {
    SCOPED_TRACE(r.method + " " + r.url);
    const ResourceResponse answer = respond(r);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.reason, "Bad Request");
    // A bad request gets neither the origin header nor a policy.
    EXPECT_TRUE(answer.headers.empty());
    EXPECT_TRUE(answer.body.empty());
  }
  // Tabs and bytes beyond ASCII are allowed in a value.
  EXPECT_EQ(respond(request("qiv://localhost/", "GET", {{"X-Note", "caf\xC3\xA9\tok"}})).status, 200);
}

TEST(FileHostSettingsOf, TakesPolicyModificationAndExtraHeadersFromTheSecuritySection) {
  context::SecurityConfig security;
  security.csp = "default-src 'self'";
  security.dangerous_disable_asset_csp_modification = true;
  security.headers = HeaderList{{"X-One", "1"}};
  // Setting dangerous_disable_asset_csp_modification to true turns may_modify_csp off; the two
  // origins pass through in order.
  const FileHostSettings s = framework::file_host_settings(security, "qiv://localhost", "http://page");
  EXPECT_EQ(s.internal_origin, "qiv://localhost");
  EXPECT_EQ(s.page_origin, "http://page");
  EXPECT_EQ(s.csp, "default-src 'self'");
  EXPECT_FALSE(s.may_modify_csp);
  EXPECT_EQ(s.extra_headers, (HeaderList{{"X-One", "1"}}));

  // An empty security section gives no policy, modification allowed and no extra headers.
  const FileHostSettings defaults = framework::file_host_settings({}, "a", "b");
  EXPECT_FALSE(defaults.csp);
  EXPECT_TRUE(defaults.may_modify_csp);
  EXPECT_TRUE(defaults.extra_headers.empty());
}

TEST(FileHostNotFound, AnswersWith500AndThePathWhenNotEvenThePageIsThere) {
  // An empty table has not even /index.html to fall back on.
  const context::AssetProvider empty(context::AssetTable{});
  int draws = 0;
  const FileHost host(empty, settings(), counting_random(&draws));
  // The body names the requested path as looked up: leading slash dropped, query gone, "%62"
  // decoded to "b", trailing slash dropped, and "/" becoming index.html.
  const std::pair<const char*, const char*> cases[] = {
      {"qiv://localhost/", "asset not found: index.html"},
      {"qiv://localhost/missing.js?x", "asset not found: missing.js"},
      {"qiv://localhost/a/%62/", "asset not found: a/b"},
  };
  for (const auto& [url, body] : cases) {
    const ResourceResponse answer = host.respond(request(url));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.reason, "Internal Server Error");
    // Here Content-Type comes before Access-Control-Allow-Origin, the reverse of a 200 answer.
    EXPECT_EQ(answer.headers, (HeaderList{{"Content-Type", "text/plain"},
                                          {"Access-Control-Allow-Origin", origin}}));
    EXPECT_EQ(text_of(answer.body), body);
  }
}

// The fixture's page carries the script nonce marker twice and the style marker once;
// its sub/index.html holds bytes that are not UTF-8.
class FixtureFileHost : public ::testing::Test {
 protected:
  context::AssetProvider assets{fixture_asset_table()};
  int draws = 0;
  FileHost host{assets, settings(), counting_random(&draws)};
};

TEST_F(FixtureFileHost, GivesEachNonceMarkerItsOwnNumberAndPolicySource) {
  const ResourceResponse answer = host.respond(request("qiv://localhost/"));
  ASSERT_EQ(answer.status, 200);
  // Two script markers and one style marker take one draw each.
  EXPECT_EQ(draws, 3);
  // Each draw n fills all 8 bytes with n.
  const std::string one = std::to_string(0x0101010101010101ull);
  const std::string two = std::to_string(0x0202020202020202ull);
  const std::string three = std::to_string(0x0303030303030303ull);
  const std::string body = text_of(answer.body);
  EXPECT_NE(body.find("<script nonce=\"" + one + "\">one()"), std::string::npos) << body;
  EXPECT_NE(body.find("<script nonce=\"" + two + "\">two()"), std::string::npos) << body;
  EXPECT_NE(body.find("<style nonce=\"" + three + "\">"), std::string::npos) << body;
  // No marker text is left in the page.
  EXPECT_EQ(body.find("NONCE"), std::string::npos);

  const auto csp = header(answer, "Content-Security-Policy");
  ASSERT_TRUE(csp);
  const auto directives = directives_of(*csp);
  // Script nonces follow 'self' in draw order, and the global hash comes after them.
  EXPECT_EQ(directives.count("script-src 'self' 'nonce-" + one + "' 'nonce-" + two + "' " +
                             std::string(fixture_asset_table().global_hashes[0].source)),
            1u)
      << *csp;
  // The style nonce goes at the end of the configured style-src.
  EXPECT_EQ(directives.count("style-src 'self' 'unsafe-inline' https://fonts.googleapis.com "
                             "'nonce-" + three + "'"),
            1u)
      << *csp;

  host.respond(request("qiv://localhost/"));
  EXPECT_EQ(draws, 6) << "every answer draws fresh numbers";
}

TEST_F(FixtureFileHost, RefusesToServeANoncedPageWhenTheRandomSourceFails) {
  // A random source that reports failure on every draw.
  const FileHost failing(assets, settings(), [](std::span<std::uint8_t>) { return false; });
  const ResourceResponse answer = failing.respond(request("qiv://localhost/"));
  // The page is withheld rather than served without nonces or with a partial policy.
  EXPECT_EQ(answer.status, 500);
  EXPECT_FALSE(header(answer, "Content-Security-Policy"));
  EXPECT_EQ(text_of(answer.body).find("nonce"), std::string::npos);
}

TEST_F(FixtureFileHost, FallsBackToAFoldersIndexAndRepairsAPagesText) {
  // A folder address, with or without a trailing slash, or its index without an ending, is served
  // sub/index.html.
  for (const char* url : {"qiv://localhost/sub", "qiv://localhost/sub/", "qiv://localhost/sub/index"}) {
    SCOPED_TRACE(url);
    const ResourceResponse answer = host.respond(request(url));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(header(answer, "Content-Type"), "text/html");
    // Bytes that are not UTF-8 become U+FFFD, encoded EF BF BD, in a page's text.
    EXPECT_EQ(text_of(answer.body), "<!doctype html>\n<p>caf\xEF\xBF\xBD \xEF\xBF\xBD</p>\n");
  }
  const ResourceResponse script = host.respond(request("qiv://localhost/app.js"));
  EXPECT_EQ(script.body, read_file(QIV_FIXTURE_DIR "/app.js")) << "other files keep their bytes";
  // A file whose ending is .txt is typed text/plain even when it is empty.
  EXPECT_EQ(header(host.respond(request("qiv://localhost/empty.txt")), "Content-Type"), "text/plain");
}

}  // namespace
}  // namespace qiv::serving_test
