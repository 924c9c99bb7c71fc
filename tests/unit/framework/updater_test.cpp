// The updater's set-up: the shipped section is stored as it is; a section it cannot trust ends
// start-up with 101 before any window exists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "context/update_section.hpp"
#include "fake_platform.hpp"
#include "packed_context.hpp"
#include "framework/components/updater.hpp"
#include "lib/run_application.hpp"

namespace qiv {
namespace {

using nlohmann::json;

using testing::packed_context;

// The updater section as the packed context ships it. Each test copies it before changing
// anything, so this constant itself is never altered.
const json shipped = packed_context().config.plugins.at("updater");

// Builds the set-up from the section, which may be null, the app identifier and a fresh fake
// platform for each call; it returns set-up's error text, or nullopt when the section is accepted.
std::optional<std::string> set_up(framework::Updater& updater, const json* section) {
  testing::FakePlatform platform;
  return updater.setup({section, "com.quillbarrow.qiv", platform});
}

TEST(Updater, StoresTheShippedSection) {
  framework::Updater updater;
  EXPECT_EQ(set_up(updater, &shipped), std::nullopt);
  ASSERT_TRUE(updater.settings().has_value());
  EXPECT_THAT(updater.settings()->endpoints, ::testing::ElementsAre(shipped["endpoints"][0].get<std::string>()));
  EXPECT_THAT(updater.settings()->endpoints[0], ::testing::StartsWith("https://"));
  EXPECT_THAT(updater.settings()->endpoints[0], ::testing::EndsWith(context::update_manifest_path));
  EXPECT_EQ(updater.settings()->pubkey.size(), 152u);
  EXPECT_EQ(updater.settings()->windows_install_mode, "passive");
}

TEST(Updater, OffersItsFourCommandsWhichFetchNothing) {
  framework::Updater updater;
  ASSERT_EQ(set_up(updater, &shipped), std::nullopt);
  // Each of the four commands is offered, yet calling it with an empty object answers with a
  // CommandFailure rather than a result.
  for (const char* command : {"check", "download", "install", "download_and_install"}) {
    EXPECT_TRUE(updater.offers(command)) << command;
    const framework::CommandAnswer answer = updater.command(command, json::object(), {"main", "main"});
    EXPECT_TRUE(std::holds_alternative<framework::CommandFailure>(answer)) << command;
  }
  EXPECT_FALSE(updater.offers("open_url"));
}

TEST(Updater, RefusesASectionItCannotTrustAndStoresNothing) {
  // with replaces one key of a copy of the shipped section and without erases one. Each case then
  // differs from a valid section in exactly one way, so the message shows which check refused it.
  const auto with = [](const char* key, json value) {
    json section = shipped;
    section[key] = std::move(value);
    return section;
  };
  const auto without = [](const char* key) {
    json section = shipped;
    section.erase(key);
    return section;
  };
  // Every endpoint is checked, not just the first: in the two-endpoint case it is the second that
  // is named. An https prefix with no "//" or no host is refused with the same text as http.
  const struct {
    const char* what;
    json section;
    const char* message;
  } cases[] = {
      {"an http endpoint", with("endpoints", {"http://releases.example/latest.json"}),
       "the endpoint \"http://releases.example/latest.json\" does not use https"},
      {"one http endpoint of two", with("endpoints", {"https://a.example/l.json", "http://b.example/l.json"}),
       "the endpoint \"http://b.example/l.json\" does not use https"},
      {"https without slashes", with("endpoints", {"https:releases.example/latest.json"}),
       "the endpoint \"https:releases.example/latest.json\" does not use https"},
      {"https without a host", with("endpoints", {"https:///latest.json"}),
       "the endpoint \"https:///latest.json\" does not use https"},
      {"another scheme", with("endpoints", {"file:///tmp/latest.json"}),
       "the endpoint \"file:///tmp/latest.json\" does not use https"},
      {"an endpoint that is not text", with("endpoints", {7}), "an endpoint is not text"},
      {"endpoints not a list", with("endpoints", "https://a.example/l.json"), "\"endpoints\" is not a list"},
      {"no endpoints", without("endpoints"), "\"endpoints\" is not a list"},
      {"no key", without("pubkey"), "\"pubkey\" is not text"},
      {"a windows section that is not an object", with("windows", "passive"),
       "\"windows\" is not an object with a text \"installMode\""},
      {"an install mode that is not text", with("windows", {{"installMode", 1}}),
       "\"windows\" is not an object with a text \"installMode\""},
      {"a section that is not an object", json::array(), "the section is missing or not an object"},
  };
  // A fresh updater for each case. Every refusal carries the "invalid updater settings: " prefix,
  // and the settings stay empty, so nothing is kept from a section that is half valid.
  for (const auto& c : cases) {
    framework::Updater updater;
    EXPECT_EQ(set_up(updater, &c.section), std::string("invalid updater settings: ") + c.message) << c.what;
    EXPECT_FALSE(updater.settings().has_value()) << c.what;
  }
  // A null section is refused with the same text as one that is not an object.
  framework::Updater missing;
  EXPECT_EQ(set_up(missing, nullptr), "invalid updater settings: the section is missing or not an object");
}

// The scheme check ignores case, so "HTTPS" passes. A missing "windows" section is accepted and
// leaves the install mode empty, whereas a malformed one is refused.
TEST(Updater, AcceptsAnyCaseOfTheSchemeAndNoWindowsSection) {
  json section = shipped;
  section["endpoints"] = {"HTTPS://releases.example/latest.json"};
  section.erase("windows");
  framework::Updater updater;
  EXPECT_EQ(set_up(updater, &section), std::nullopt);
  EXPECT_EQ(updater.settings()->windows_install_mode, "");
}

TEST(Updater, AnHttpEndpointEndsStartUpWith101BeforeAnyWindow) {
  testing::FakePlatform platform;
  ::testing::internal::CaptureStderr();
  // The packed context is changed only in its first endpoint, which is set to http, so the
  // updater's refusal is the only thing that can stop start-up.
  const int code = qiv_lib::run_application(platform, [] {
    context::ApplicationContext context = packed_context();
    context.config.plugins["updater"]["endpoints"] = {"http://releases.example/latest.json"};
    return context;
  });
  // The set-up error arrives wrapped with the component's name inside the general run error.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error while running application: failed to initialise the updater component: invalid updater "
            "settings: the endpoint \"http://releases.example/latest.json\" does not use https\n");
  EXPECT_EQ(code, 101);
  // The refusal comes while the components are set up, before the event loop runs and before any
  // window is made.
  EXPECT_FALSE(platform.loop_ran);
  EXPECT_TRUE(platform.windows.empty());
}

}  // namespace
}  // namespace qiv
