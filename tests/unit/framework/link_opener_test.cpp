// The link opener's commands on a fake platform: admitted addresses go to the default handler
// and are answered when it has started, everything else is answered at once and starts nothing;
// through the channel, the access check stands before every one of them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "fake_platform.hpp"
#include "packed_context.hpp"
#include "framework/bridge/command_channel.hpp"
#include "framework/builder.hpp"
#include "framework/components/link_intercept_script.hpp"
#include "framework/components/link_opener.hpp"
#include "framework/components/updater.hpp"
#include "lib/run_application.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::packed_context;

// What a command answered; none while it waits for the handler.
struct Answered {
  // Drives the link opener's commands directly and catches each answer in a shared Answered, so a
  // test can see whether it came at once or only after the platform's handler reported. Admitted
  // addresses and existing items are handed to the fake platform, and the test finishes each by
  // calling its done with nothing or an error. Refused addresses, bad arguments and open_path are
  // answered with a failure at once and hand over nothing. The last test runs the whole
  // application and sends JSON calls through the web view's bridge, checking the channel's access
  // check and the order of the injected scripts.
  std::optional<framework::CommandAnswer> answer;
  // Each accessor is empty both while no answer has come and when the answer is of the other kind,
  // so value() and failure() never both hold.
  std::optional<json> value() const {
    if (answer && std::holds_alternative<json>(*answer)) return std::get<json>(*answer);
    return std::nullopt;
  }
  std::optional<std::string> failure() const {
    if (answer && std::holds_alternative<framework::CommandFailure>(*answer)) {
      return std::get<framework::CommandFailure>(*answer).text;
    }
    return std::nullopt;
  }
};

class LinkOpenerTest : public ::testing::Test {
 protected:
  // The opener is set up with a reverse-domain identifier, the fake platform and the "opener"
  // global scope from the packed context's access table; the first slot is left null.
  LinkOpenerTest() {
    opener.setup({nullptr, "com.quillbarrow.qiv", platform, &context.authority.table().global_scopes.at("opener")});
  }

  // The answer is held through a shared pointer because the callback may run long after
  // start_command returns, once the test calls the handler's done.
  std::shared_ptr<Answered> run(std::string_view command, const json& arguments) {
    auto answered = std::make_shared<Answered>();
    opener.start_command(command, arguments, {"main", "main"},
                         [answered](framework::CommandAnswer answer) { answered->answer = std::move(answer); });
    return answered;
  }

  std::vector<std::string> handed() const {
    std::vector<std::string> what;
    for (const auto& [item, done] : platform.handed) what.push_back(item);
    return what;
  }

  context::ApplicationContext context = packed_context();
  testing::FakePlatform platform;
  framework::LinkOpener opener{{.open_clicked_links = true}};
};

TEST_F(LinkOpenerTest, AnAdmittedAddressGoesToTheDefaultHandlerAndIsAnsweredWhenItStarted) {
  auto opened = run("open_url", {{"url", "https://example.com/docs?q=1#top"}});
  auto mailed = run("open_url", {{"url", "mailto:someone@example.com"}, {"with", nullptr}});
  EXPECT_THAT(handed(), ElementsAre("open https://example.com/docs?q=1#top", "open mailto:someone@example.com"));
  // The answer waits for the handler, so nothing is answered before its done is called.
  EXPECT_FALSE(opened->answer.has_value()) << "answered before the handler started";

  // Finishing the first with no error answers it with null JSON; finishing the second with an
  // error answers with that error's text unchanged.
  platform.handed[0].second(std::nullopt);
  platform.handed[1].second(platform::Error{"No application is registered as handling this file"});
  EXPECT_EQ(opened->value(), json());  // nothing on success
  EXPECT_EQ(mailed->failure(), "No application is registered as handling this file");
}

// The refusals show that the scope matches the scheme case-sensitively, refuses "https:evil"
// without slashes and refuses any "with" program. The argument errors cover a missing, non-text or
// null url, a non-object payload and a non-text with.
TEST_F(LinkOpenerTest, WhatTheScopeRefusesOrTheArgumentsGetWrongIsAnsweredAtOnceAndStartsNothing) {
  const struct {
    json arguments;
    const char* answer;
  } cases[] = {
      {{{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
      {{{"url", "HTTP://example.com/"}}, "Not allowed to open url HTTP://example.com/"},
      {{{"url", "javascript:alert(1)"}}, "Not allowed to open url javascript:alert(1)"},
      {{{"url", "https:evil"}}, "Not allowed to open url https:evil"},
      {{{"url", "https://example.com/"}, {"with", "/bin/sh"}}, "Not allowed to open url https://example.com/ with /bin/sh"},
      {json::object(), "invalid arguments: \"url\" must be text"},
      {{{"url", 7}}, "invalid arguments: \"url\" must be text"},
      {{{"url", nullptr}}, "invalid arguments: \"url\" must be text"},
      {json::array({"https://example.com/"}), "invalid arguments: \"url\" must be text"},
      {{{"url", "https://example.com/"}, {"with", 3}}, "invalid arguments: \"with\" must be text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run("open_url", c.arguments)->failure(), c.answer) << c.arguments.dump();
  }
  // None of the refused calls reached the platform.
  EXPECT_THAT(handed(), IsEmpty());
}

TEST_F(LinkOpenerTest, RevealsAnExistingItemAndRefusesOtherPaths) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / "notes.txt";
  // The file must exist on disk, because a missing path is refused before anything is handed over.
  std::ofstream(file) << "x";

  auto shown = run("reveal_item_in_dir", {{"path", file.string()}});
  EXPECT_THAT(handed(), ElementsAre("reveal " + file.string()));
  // The handler's error becomes the command's failure text as it stands.
  platform.handed[0].second(platform::Error{"The name org.freedesktop.FileManager1 was not provided"});
  EXPECT_EQ(shown->failure(), "The name org.freedesktop.FileManager1 was not provided");

  const std::string missing = (folder.path() / "gone.txt").string();
  EXPECT_EQ(run("reveal_item_in_dir", {{"path", missing}})->failure(), "no such file or folder: " + missing);
  // A bare relative name is refused as missing too.
  EXPECT_EQ(run("reveal_item_in_dir", {{"path", "notes.txt"}})->failure(), "no such file or folder: notes.txt");
  EXPECT_EQ(run("reveal_item_in_dir", {{"paths", {file.string()}}})->failure(),
            "invalid arguments: \"path\" must be text");
  // Only the existing file was handed over; every refused path stayed with the opener.
  EXPECT_EQ(handed().size(), 1u);
}

TEST_F(LinkOpenerTest, TheOpenPathCommandOpensNothingEvenIfItGotThrough) {
  // open_path fails at the opener itself, so even a call the access check let through opens
  // nothing.
  EXPECT_EQ(run("open_path", {{"path", "/etc/passwd"}})->failure(), "opening paths is not supported");
  EXPECT_THAT(handed(), IsEmpty());
}

TEST(LinkOpenerInTheApplication, TheClickScriptFollowsTheBridgeAndTheChannelOpensWithTheScopeOfTheTable) {
  testing::TemporaryFolder folder;
  testing::FakePlatform platform;
  platform.data_folder = folder.path() / "data";
  platform.roaming_folder = folder.path() / "config";
  // This is the application's own builder; its invoke key must be read before run consumes the
  // builder.
  framework::Builder builder = qiv_lib::make_builder(platform);
  const std::string invoke_key = builder.invoke_key();
  std::vector<std::string> answers;
  std::vector<std::string> scripts;

  platform.user = [&](testing::FakePlatform& fake) {
    testing::FakeWindow& window = *fake.windows.at(0);
    scripts = window.web_view_options->initialisation_scripts;
    const platform::BridgeChannel& bridge = *window.web_view_options->bridge;
    const auto send = [&](std::string_view command, json payload) {
      // Each call carries the builder's invoke key, without which the channel would not take it;
      // the payload is the command's arguments.
      const json call{{"cmd", command}, {"invokeKey", invoke_key}, {"payload", std::move(payload)}};
      bridge.handler({"qiv://localhost", call.dump()}, [&answers](std::string text) { answers.push_back(text); });
    };
    send("plugin:opener|open_url", {{"url", "https://example.com/"}});
    send("plugin:opener|open_url", {{"url", "ftp://example.com/"}});
    send("plugin:opener|open_path", {{"path", "/etc/passwd"}});
    for (const char* command : {"check", "download", "install", "download_and_install"}) {
      send(std::string("plugin:updater|") + command, json::object());
    }
    // Only the https address got past the channel and the scope; every other call was refused.
    ASSERT_EQ(fake.handed.size(), 1u);
    // Finishing the one handed address sends its answer, which is why {"ok":null} comes last among
    // the answers.
    fake.handed[0].second(std::nullopt);
    // Closing the window lets the run end, so the checks below can read what was recorded.
    window.close();
  };
  auto result = std::move(builder).run(packed_context());
  ASSERT_TRUE(result.ok());

  // There are two initialisation scripts: the bridge script, recognised by __QIV_INTERNALS__,
  // comes before the link-intercept script.
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_NE(scripts[0].find("__QIV_INTERNALS__"), std::string::npos);  // the bridge first
  EXPECT_EQ(scripts[1], framework::link_intercept_script());
  EXPECT_THAT(platform.handed.size(), 1u);
  EXPECT_EQ(platform.handed[0].first, "open https://example.com/");
  // open_path and every updater command are refused by the channel's access check before reaching
  // any component. The ftp address passes that check and is refused by the opener's scope instead.
  EXPECT_THAT(answers, ElementsAre("{\"error\":\"Not allowed to open url ftp://example.com/\"}",
                                   "{\"error\":\"Command plugin:opener|open_path not allowed by ACL\"}",
                                   "{\"error\":\"Command plugin:updater|check not allowed by ACL\"}",
                                   "{\"error\":\"Command plugin:updater|download not allowed by ACL\"}",
                                   "{\"error\":\"Command plugin:updater|install not allowed by ACL\"}",
                                   "{\"error\":\"Command plugin:updater|download_and_install not allowed by ACL\"}",
                                   "{\"ok\":null}"));
}

}  // namespace
}  // namespace qiv
