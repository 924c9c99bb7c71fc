// One QIV per profile: a start that finds another process on its profile hands over to it and
// ends before it makes anything or writes anything; the running one, asked, brings its window to
// the front.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fake_platform.hpp"
#include "framework/builder.hpp"
#include "lib/run_application.hpp"
#include "packed_context.hpp"
#include "recording_component.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakePlatform;
using testing::FakeWindow;
using testing::RecordingComponent;

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() { platform.data_folder = folder.path() / "data"; }

  // Runs with one recording component; the fake user does all of `user` inside the event loop.
  platform::Result<int> run(std::function<void(FakePlatform&)> user = {}) {
    framework::Builder builder(platform);
    builder.add_component(std::make_unique<RecordingComponent>("component", log));
    platform.user = std::move(user);
    ::testing::internal::CaptureStderr();
    auto result = std::move(builder).run(testing::packed_context());
    stderr_text = ::testing::internal::GetCapturedStderr();
    return result;
  }

  std::filesystem::path profile() const { return *platform.data_folder / "com.quillbarrow.qiv"; }

  testing::TemporaryFolder folder;
  FakePlatform platform;
  std::vector<std::string> log;
  std::string stderr_text;
};

// A later start on a profile ends at once: with 0 where the running window was brought to the
// front, with 101 and the reason where it could not be asked. Either way before the event loop,
// so no component is set up or told of the exit (where the window state is written).
TEST_F(SingleInstanceTest, AStartThatFindsItsProfileTakenEndsBeforeAnythingIsMade) {
  const struct {
    const char* name;
    platform::ProfileClaim claim;
    int code;
    const char* message;
  } cases[] = {
      {"handed over", platform::ProfileHandedOver{}, 0, ""},
      {"unreachable", platform::ProfileUnreachable{"it did not answer within 10 s"}, 101,
       "QIV is already running on this profile, but its window could not be brought to the front: "
       "it did not answer within 10 s\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform = FakePlatform{};
    platform.data_folder = folder.path() / c.name;
    platform.profile_claim = c.claim;
    log.clear();
    auto result = run();
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result.value(), c.code);
    EXPECT_EQ(stderr_text, c.message);
    EXPECT_EQ(platform.claimed_folder, profile());
    EXPECT_THAT(platform.calls, ElementsAre("watch_end_requests", "claim_profile"));
    EXPECT_FALSE(platform.loop_ran);
    EXPECT_THAT(platform.windows, IsEmpty());
    EXPECT_THAT(log, IsEmpty());
  }
}

// As the executable runs it, with the real window-state component: a start that hands over
// leaves the window-state file of the running one as it is.
TEST_F(SingleInstanceTest, AStartThatHandsOverLeavesTheWindowStateFileAlone) {
  platform.roaming_folder = folder.path() / "config";
  const auto state = *platform.roaming_folder / "com.quillbarrow.qiv" / ".window-state.json";
  std::filesystem::create_directories(state.parent_path());
  { std::ofstream(state) << "{\"main\": \"the running one's\"}"; }
  platform.profile_claim = platform::ProfileHandedOver{};
  ::testing::internal::CaptureStderr();
  const int code = qiv_lib::run_application(platform, testing::packed_context);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(code, 0);
  std::ifstream kept(state);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"main\": \"the running one's\"}");
  EXPECT_FALSE(platform.loop_ran);
}

TEST_F(SingleInstanceTest, TheRunningOneAskedBringsItsWindowToTheFrontEachTime) {
  auto result = run([](FakePlatform& fake) {
    FakeWindow& window = *fake.windows.at(0);
    ASSERT_EQ(window.shown, 1);
    ASSERT_TRUE(fake.later_start);
    // Minimised and behind another window, as the user left it.
    window.minimized = true;
    window.focused = false;
    window.operations.clear();
    fake.later_start();
    EXPECT_THAT(window.operations, ElementsAre("show"));
    EXPECT_TRUE(window.focused);
    window.focused = false;
    fake.later_start();
    EXPECT_EQ(window.shown, 3);
    EXPECT_TRUE(window.focused);
    window.close();
  });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value(), 0);
  EXPECT_EQ(stderr_text, "");
  EXPECT_THAT(platform.calls, ElementsAre("watch_end_requests", "claim_profile", "make_event_loop",
                                          "web_runtime_available", "run_event_loop", "create_window",
                                          "exit_event_loop 0"));
  // Asking changes nothing the components keep: no event, one exit.
  EXPECT_THAT(log, ElementsAre("component setup", "component ready main", "component close requested main",
                               "component exit"));
}

// A start that comes while the running one has not made its window yet: the window is brought to
// the front once it is made, after the components have had it (the window state may have kept it
// hidden).
TEST_F(SingleInstanceTest, AskedBeforeItsWindowIsMadeTheRunningOnePresentsItOnceMade) {
  platform.before_ready = [](FakePlatform& fake) {
    ASSERT_TRUE(fake.later_start);
    fake.later_start();
    EXPECT_THAT(fake.windows, IsEmpty());
  };
  auto result = run([this](FakePlatform& fake) {
    FakeWindow& window = *fake.windows.at(0);
    EXPECT_EQ(window.shown, 2);
    EXPECT_TRUE(window.focused);
    EXPECT_EQ(log.back(), "component ready main");
    // Asked once, presented once.
    window.operations.clear();
    window.close();
    EXPECT_THAT(window.operations, ::testing::Not(::testing::Contains("show")));
  });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value(), 0);
}

TEST_F(SingleInstanceTest, AProfileThatCannotBeGuardedStillRunsAndSaysWhy) {
  platform.profile_claim = platform::ProfileUnguarded{"cannot lock /data/instance.lock: No locks available"};
  auto result = run([](FakePlatform& fake) { fake.windows.at(0)->close(); });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value(), 0);
  EXPECT_EQ(stderr_text,
            "QIV runs without its guard against a second start on this profile: "
            "cannot lock /data/instance.lock: No locks available\n");
  EXPECT_EQ(platform.windows.size(), 1u);
  EXPECT_EQ(log.back(), "component exit");
}

// The claim is on the profile folder, made for it first; without one there is nothing to claim,
// and one that cannot be made ends start-up as it did (as the window is made, with 101).
TEST_F(SingleInstanceTest, TheClaimIsOnTheProfileFolderMadeFirst) {
  auto result = run([](FakePlatform& fake) { fake.windows.at(0)->close(); });
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(platform.claimed_folder, profile());
  EXPECT_EQ(platform.windows.at(0)->web_view_options->profile_folder, profile());

  platform = FakePlatform{};
  auto without_folder = run([](FakePlatform& fake) { fake.windows.at(0)->close(); });
  ASSERT_TRUE(without_folder.ok());
  EXPECT_EQ(without_folder.value(), 0);
  EXPECT_FALSE(platform.claimed_folder);

  platform = FakePlatform{};
  platform.data_folder = folder.path();
  std::ofstream(folder.path() / "com.quillbarrow.qiv") << "a file in the folder's place";
  auto blocked = run();
  ASSERT_TRUE(blocked.ok());
  EXPECT_EQ(blocked.value(), 101);
  EXPECT_THAT(stderr_text, ::testing::StartsWith("Failed to setup app: failed to create the web-view profile folder "));
  EXPECT_FALSE(platform.claimed_folder);
}

}  // namespace
}  // namespace qiv
