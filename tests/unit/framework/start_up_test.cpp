// Start-up as the executable runs it: the three components in their order, the context built on
// its own named 8 MiB thread, and the fatal ends with 101.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <stdexcept>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "fake_platform.hpp"
#include "packed_context.hpp"
#include "framework/components/link_opener.hpp"
#include "lib/run_application.hpp"
#include "lib/startup_thread.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::FakePlatform;

using testing::packed_context;

// make_builder is what the executable uses, so this pins the order in which its components get
// each hook, and that the first is a LinkOpener set to open clicked links.
TEST(StartUp, RegistersTheLinkOpenerWithLinkHandlingThenTheUpdaterThenTheWindowState) {
  FakePlatform platform;
  framework::Builder builder = qiv_lib::make_builder(platform);
  std::vector<std::string_view> names;
  for (const auto& component : builder.components()) names.push_back(component->name());
  EXPECT_THAT(names, ElementsAre("opener", "updater", "window-state"));
  auto* opener = dynamic_cast<const framework::LinkOpener*>(builder.components()[0].get());
  ASSERT_NE(opener, nullptr);
  EXPECT_TRUE(opener->options().open_clicked_links);
}

// The closure stands in for the context builder, so whatever it measures describes the thread
// run_application builds the context on.
TEST(StartUp, BuildsTheContextOnANamedThreadWithAnEightMebibyteStack) {
  FakePlatform platform;
  platform.user = [](FakePlatform& fake) { fake.windows.at(0)->close(); };
  testing::TemporaryFolder folder;
  platform.data_folder = folder.path();
  std::size_t stack_size = 0;
  // Sixteen bytes is the Linux limit for a thread name, fifteen characters plus the terminating
  // NUL.
  char name[16] = {};
  bool on_main_thread = true;

  const int code = qiv_lib::run_application(platform, [&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_size);
    pthread_attr_destroy(&attributes);
    pthread_getname_np(pthread_self(), name, sizeof name);
    // On Linux only the main thread has a thread id equal to the process id.
    on_main_thread = gettid() == getpid();
    return packed_context();
  });

  EXPECT_EQ(code, 0);
  EXPECT_EQ(stack_size, 8u * 1024 * 1024);
  EXPECT_STREQ(name, "new-app-context");
  EXPECT_FALSE(on_main_thread);
  EXPECT_EQ(platform.calls.front(), "watch_end_requests");  // the run comes after the thread
}

// The builder throws instead of returning, and run_application has to turn that into exit code
// 101.
TEST(StartUp, AContextBuilderThatPanicsEndsWith101AndNeverRunsTheFramework) {
  FakePlatform platform;
  ::testing::internal::CaptureStderr();
  const int code = qiv_lib::run_application(platform, []() -> context::ApplicationContext {
    throw std::logic_error("inconsistent permission table");
  });
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 101);
  // The text names the thread, then gives the exception's message, then a fixed line.
  EXPECT_EQ(stderr_text,
            "thread 'new-app-context' panicked:\ninconsistent permission table\n"
            "the generated application context panicked during creation\n");
  // No platform call at all means the framework was never started after the failed build.
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_FALSE(platform.loop_ran);
}

TEST(StartUp, ARunThatFailsBeforeTheLoopEndsWith101AndSaysSo) {
  FakePlatform platform;
  // make_event_loop fails, so the run stops before any loop exists, and the cause is wrapped twice
  // in the printed text.
  platform.event_loop_error = platform::Error{"cannot open the display"};
  ::testing::internal::CaptureStderr();
  const int code = qiv_lib::run_application(platform, packed_context);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error while running application: failed to make the event loop: cannot open the display\n");
  EXPECT_EQ(code, 101);
}

TEST(StartUp, AStartUpThatFailsInsideTheLoopEndsWith101) {
  FakePlatform platform;
  // Without the web runtime the failure comes after the loop has started, while the app is being
  // set up, and that path also ends with 101.
  platform.runtime_installed = false;
  ::testing::internal::CaptureStderr();
  const int code = qiv_lib::run_application(platform, packed_context);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Failed to setup app: "));
  EXPECT_EQ(code, 101);
}

TEST(StartupThread, AThreadThatCannotBeStartedIsReportedWithTheSystemsError) {
  bool ran = false;
  // A stack of 2^62 bytes cannot be allocated, so starting the thread fails and the closure never
  // runs; the system's message is followed by its error number.
  auto outcome = qiv_lib::run_on_thread("too-big", std::size_t{1} << 62, [&] { ran = true; });
  auto* failed = std::get_if<qiv_lib::ThreadNotStarted>(&outcome);
  ASSERT_NE(failed, nullptr);
  EXPECT_THAT(failed->os_error, ::testing::MatchesRegex(".+ \\(os error [0-9]+\\)"));
  EXPECT_FALSE(ran);
}

TEST(StartupThread, ANameLongerThanTheSystemKeepsIsCutNotRefused) {
  char name[16] = {};
  // The name is 22 characters long; only its first 15 are kept, on a 1 MiB stack.
  auto outcome = qiv_lib::run_on_thread("a-name-of-twenty-bytes", 1 << 20,
                                        [&] { pthread_getname_np(pthread_self(), name, sizeof name); });
  EXPECT_TRUE(std::holds_alternative<qiv_lib::ThreadJoined>(outcome));
  EXPECT_STREQ(name, "a-name-of-twent");
}

}  // namespace
}  // namespace qiv
