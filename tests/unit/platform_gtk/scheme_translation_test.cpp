// A scheme request as the GTK backend hands it to the framework: method, address, headers and
// the whole body, with the body stream released once it is read.

#include "platform/gtk/scheme_translation.hpp"

#include <gtest/gtest.h>

#include "fake_scheme_request.hpp"

namespace qiv::platform::gtk {
namespace {

using testing::FakeSchemeRequest;

struct Case {
  const char* name;
  const char* method;
  std::optional<std::string> body;
  const char* expected_method;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SchemeTranslation : public ::testing::TestWithParam<Case> {};

TEST_P(SchemeTranslation, CarriesTheRequestWholeAndReleasesItsBodyStream) {
  const Case& c = GetParam();
  FakeSchemeRequest request;
  request.method = c.method;
  request.uri = "qiv://localhost/script.js?v=1#top";
  request.headers = {{"Accept", "*/*"}, {"Origin", "qiv://localhost"}};
  request.body = c.body;

  const ResourceRequest out = translate_request(request.as_request());

  EXPECT_EQ(out.method, c.expected_method);
  EXPECT_EQ(out.url, "qiv://localhost/script.js?v=1#top");
  EXPECT_EQ(out.headers, (HeaderList{{"Accept", "*/*"}, {"Origin", "qiv://localhost"}}));
  const std::string body(out.body.begin(), out.body.end());
  EXPECT_EQ(body, c.body.value_or(""));
  EXPECT_EQ(request.streams_finalised, request.streams_made) << "a body stream was kept";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SchemeTranslation,
    ::testing::Values(Case{"GetWithoutMethodOrBody", nullptr, std::nullopt, "GET"},
                      Case{"PostWithEmptyBody", "POST", std::string(), "POST"},
                      Case{"PostWithShortBody", "POST", std::string("{\"cmd\":\"ping\"}"), "POST"},
                      // Longer than one read, with bytes that are not text.
                      Case{"PutWithBodyOfSeveralPieces", "PUT", std::string(3000, '\0') + "end", "PUT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A body longer than the shell takes is refused without being read to its end or held whole:
// whether its length is declared or only found while reading.
TEST(SchemeTranslationOfLongBodies, RefusesThemUnreadAndKeepsNone) {
  struct LongCase {
    const char* name;
    std::string piece;
    std::size_t repeats;
    std::optional<std::string> declared_length;
    bool refused;
    goffset most_read;  // bytes of the stream read at most
  };
  const std::size_t limit = max_request_body;
  const std::vector<LongCase> cases{
      {"AtTheLimit", std::string(limit, 'a'), 1, std::nullopt, false, static_cast<goffset>(limit)},
      {"OneByteOver", std::string(limit + 1, 'a'), 1, std::nullopt, true, static_cast<goffset>(limit + 1)},
      // 256 MiB, streamed in shared pieces: only the first bytes past the limit are read.
      {"QuarterGibibyte", std::string(1 << 20, 'b'), 256, std::nullopt, true, static_cast<goffset>(limit + 1024)},
      {"DeclaredLong", "short", 1, std::to_string(256 << 20), true, 0},
      {"DeclaredWithinTheLimit", "short", 1, "5", false, 5},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSchemeRequest request;
    request.method = "POST";
    request.uri = "qiv://localhost/";
    if (c.declared_length) request.headers = {{"Content-Length", *c.declared_length}};
    request.body = c.piece;
    request.body_repeats = c.repeats;
    request.keep_body_stream = true;

    const ResourceRequest out = translate_request(request.as_request());

    EXPECT_EQ(out.body_too_long, c.refused);
    EXPECT_EQ(out.body.size(), c.refused ? 0 : c.piece.size() * c.repeats);
    EXPECT_LE(request.bytes_read(), c.most_read);
    EXPECT_EQ(out.method, "POST");
    EXPECT_EQ(out.url, "qiv://localhost/");
  }
}

}  // namespace
}  // namespace qiv::platform::gtk
