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

}  // namespace
}  // namespace qiv::platform::gtk
