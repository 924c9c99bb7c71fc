// The framework's run on a fake platform: component hooks and their order, the main window and
// its web view as configured, the failures of start-up and the exit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "fake_platform.hpp"
#include "framework/builder.hpp"
#include "recording_component.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::FakePlatform;
using testing::FakeWindow;
using testing::RecordingComponent;

// Each test gets a fresh temporary folder, fake platform and log, and a new builder on every run,
// so nothing from one test carries over to the next.
class ApplicationTest : public ::testing::Test {
 protected:
  // None of the three folders below the temporary one exists yet, so a run must make the profile
  // folder together with its parents; tests that want another data folder, or none, overwrite this
  // before running.
  ApplicationTest() { platform.data_folder = folder.path() / "not" / "yet" / "there"; }

  // Runs a builder with three recording components; the fake user does what `before_close`
  // says, then closes the window.
  platform::Result<int> run(std::optional<std::string> second_setup_error = std::nullopt,
                            std::function<void(FakeWindow&)> before_close = {}) {
    // The callback runs inside the event loop; windows.at(0) throws if no window was made, instead
    // of reading an empty list.
    return run_as([before_close](FakePlatform& fake) {
      if (before_close) before_close(*fake.windows.at(0));
      // Closing comes last, so every event the callback sends arrives while the window still
      // stands.
      fake.windows.at(0)->close();
    }, std::move(second_setup_error));
  }

  // The same with the fake user doing all of `user` inside the event loop.
  platform::Result<int> run_as(std::function<void(FakePlatform&)> user,
                               std::optional<std::string> second_setup_error = std::nullopt) {
    // Components are added as first, updater, third, and the hook and failure tests rely on that
    // order being kept.
    framework::Builder builder(platform);
    builder.add_component(std::make_unique<RecordingComponent>("first", log));
    // Only the updater can be made to fail: a given string becomes the error its setup reports, as
    // the "no endpoint" test shows.
    builder.add_component(std::make_unique<RecordingComponent>("updater", log, second_setup_error));
    builder.add_component(std::make_unique<RecordingComponent>("third", log));
    // The fake user must be set before run, which returns only after the loop has ended.
    platform.user = std::move(user);
    // run_inner builds the application context from the packed asset table; the builder is moved
    // from here and cannot be used again.
    return std::move(builder).run(qiv_lib::run_inner(context::packed_asset_table()));
  }

  // The first window the platform made; valid only after a run that reached create_window.
  FakeWindow& main_window() { return *platform.windows.at(0); }

  testing::TemporaryFolder folder;
  FakePlatform platform;
  // Every recording component appends lines such as "first setup" or "third moved main" here,
  // which gives one ordered record of the hooks across all three components.
  std::vector<std::string> log;
};

// Each hook reaches all three components, in registration order, before the next hook starts.
TEST_F(ApplicationTest, HooksReachTheComponentsInRegistrationOrderFromSetUpToExit) {
  auto result = run(std::nullopt, [](FakeWindow& window) {
    window.listener.resized({1800, 1400});
    window.listener.moved({10, 20});
  });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value(), 0);
  // Each component gets its own member of `plugins`: only the updater has one.
  ASSERT_EQ(log.size(), 18u);
  // 18 lines: six hooks for each of three components. Setups are checked one by one because the
  // updater's line also carries its configuration.
  EXPECT_EQ(log[0], "first setup");
  // Only the start of the updater's JSON configuration is checked.
  EXPECT_THAT(log[1], HasSubstr("updater setup {\"endpoints\":[\"https://"));
  EXPECT_EQ(log[2], "third setup");
  EXPECT_THAT(std::vector(log.begin() + 3, log.end()),
              ElementsAre("first ready main", "updater ready main", "third ready main",
                          "first resized main", "updater resized main", "third resized main",
                          "first moved main", "updater moved main", "third moved main",
                          "first close requested main", "updater close requested main",
                          "third close requested main", "first exit", "updater exit", "third exit"));
}

TEST_F(ApplicationTest, StartUpRunsInItsOrderAndTheLastClosedWindowEndsTheLoopWithZero) {
  ASSERT_TRUE(run().ok());
  // End requests are watched and the profile claimed before the loop is made, and the runtime is
  // checked before the loop runs. The window is made only inside the running loop, and closing it
  // exits with 0.
  EXPECT_THAT(platform.calls, ElementsAre("watch_end_requests", "claim_profile", "make_event_loop", "web_runtime_available", "run_event_loop",
                                          "create_window", "exit_event_loop 0"));
}

// A close waits for the page to finish leaving, but not past a short bound: whichever of the two
// comes first closes the window, once, and the other changes nothing.
struct PageLeaving {
  // Printed by PrintTo as the case's name.
  const char* name;
  // Whichever of the page's finish or the bound's timer settles the close first.
  std::function<void(FakePlatform&, FakeWindow&)> first;
  // The other of the two, which must then change nothing.
  std::function<void(FakePlatform&, FakeWindow&)> then;
  // A page that has not answered by the bound has its process ended before the window goes.
  std::vector<std::string> closing_operations;
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const PageLeaving& leaving, std::ostream* out) { *out << leaving.name; }

class PageLeavingTest : public ApplicationTest, public ::testing::WithParamInterface<PageLeaving> {};

// Closing twice must ask the page once, and the window goes exactly once, whichever of the two
// answers comes first.
TEST_P(PageLeavingTest, TheWindowClosesOnceWhenThePageHasFinishedOrTheBoundHasPassed) {
  const auto count = [](const std::vector<std::string>& items, const std::string& item) {
    return std::count(items.begin(), items.end(), item);
  };
  // The checks run inside the event loop, where the window and the pending page answer exist.
  auto result = run_as([&](FakePlatform& fake) {
    FakeWindow& window = *fake.windows.at(0);
    // The page does not finish by itself, so its answer waits in page_finishers until the test
    // calls it.
    window.page_finishes_at_once = false;
    window.close();
    window.close();  // pressed again while the page finishes
    // The components heard the request while the window stands; the page was asked once.
    EXPECT_FALSE(window.destroyed);
    EXPECT_EQ(count(log, "first close requested main"), 1);
    EXPECT_EQ(count(window.operations, "close_page"), 1);
    ASSERT_EQ(window.page_finishers.size(), 1u);
    // One timer holds the bound: more than zero, at most one second.
    ASSERT_EQ(fake.timers.size(), 1u);
    EXPECT_GT(fake.timers[0].delay.count(), 0);
    EXPECT_LE(fake.timers[0].delay, std::chrono::seconds(1));
    // While the page is leaving, the loop must not yet have been told to end.
    EXPECT_EQ(count(fake.calls, "exit_event_loop 0"), 0);

    // The first of the two destroys the window and ends the loop with 0; the second, run next,
    // must leave both counts at 1.
    GetParam().first(fake, window);
    EXPECT_TRUE(window.destroyed);
    EXPECT_EQ(count(fake.calls, "exit_event_loop 0"), 1);
    GetParam().then(fake, window);
    EXPECT_EQ(count(window.operations, "close"), 1);
    EXPECT_EQ(count(fake.calls, "exit_event_loop 0"), 1);
    // Only what follows the page request is compared: just close when the page finished first, or
    // end_page then close when the bound passed first.
    const auto asked = std::find(window.operations.begin(), window.operations.end(), "close_page");
    EXPECT_EQ(std::vector(asked + 1, window.operations.end()), GetParam().closing_operations);
  });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value(), 0);
  // The exit hooks still run, where the window state writes its file.
  EXPECT_THAT(std::vector(log.end() - 3, log.end()), ElementsAre("first exit", "updater exit", "third exit"));
}

// Answers the one page-finish request that a close leaves pending.
const auto page_finishes = [](FakePlatform&, FakeWindow& window) { window.page_finishers.at(0)(); };
// Fires the bound's timer as if its delay had run out.
const auto bound_passes = [](FakePlatform& fake, FakeWindow&) { fake.timers.at(0).pass(); };

// Both orders are run; the last argument names each instance, so failures read PageFinishesFirst
// or PageAnswersTooLate.
INSTANTIATE_TEST_SUITE_P(Cases, PageLeavingTest,
                         ::testing::Values(PageLeaving{"PageFinishesFirst", page_finishes, bound_passes, {"close"}},
                                           PageLeaving{"PageAnswersTooLate", bound_passes, page_finishes,
                                                       {"end_page", "close"}}),
                         [](const auto& info) { return info.param.name; });

// The system's request to end (the session's end, the terminal's, a stop) takes the path of the
// user's close: the components hear the close request while the window stands, the page is
// given its time to finish leaving, and only then does the loop end, with 0 after the exit hooks.
struct EndRequest {
  // Printed by PrintTo and used as the instance name.
  const char* name;
  std::function<void(FakePlatform&, FakeWindow&)> request;  // the end request, and what comes with it
  std::function<void(FakePlatform&, FakeWindow&)> answer;   // the page's answer, or the bound
  std::vector<std::string> window_operations;               // from the page's asking on
};

void PrintTo(const EndRequest& request, std::ostream* out) { *out << request.name; }

class EndRequestTest : public ApplicationTest, public ::testing::WithParamInterface<EndRequest> {};

// A system end request must run the user's close path, ending with 0 only after the page answers
// or the bound passes.
TEST_P(EndRequestTest, TakesThePathOfACloseAndEndsWithZero) {
  auto result = run_as([](FakePlatform& fake) {
    FakeWindow& window = *fake.windows.at(0);
    window.page_finishes_at_once = false;
    // The application must have registered its end-request handler before the loop ran; calling
    // the handler stands for the system's request.
    ASSERT_TRUE(fake.end_requested);
    GetParam().request(fake, window);
    // The page is still leaving: the window stands and the loop goes on.
    EXPECT_FALSE(window.destroyed);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "exit_event_loop 0"), 0)
        << "the loop was told to end before the page had left";
    GetParam().answer(fake, window);
  });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value(), 0);
  // Checked after run returns, so everything the answer caused inside the loop is included.
  FakeWindow& window = main_window();
  EXPECT_TRUE(window.destroyed);
  EXPECT_EQ(std::count(log.begin(), log.end(), "first close requested main"), 1);
  const auto asked = std::find(window.operations.begin(), window.operations.end(), "close_page");
  ASSERT_NE(asked, window.operations.end());
  // Unlike the page-leaving test, this comparison starts at close_page itself.
  EXPECT_EQ(std::vector(asked, window.operations.end()), GetParam().window_operations);
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "exit_event_loop 0"), 1);
  EXPECT_THAT(std::vector(log.end() - 3, log.end()), ElementsAre("first exit", "updater exit", "third exit"));
}

// The plainest request: one call to the registered handler.
const auto asked_to_end = [](FakePlatform& fake, FakeWindow&) { fake.end_requested(); };

INSTANTIATE_TEST_SUITE_P(
    Cases, EndRequestTest,
    ::testing::Values(
        EndRequest{"PageFinishes", asked_to_end, page_finishes, {"close_page", "close"}},
        EndRequest{"PageNeverAnswers",
                   [](FakePlatform& fake, FakeWindow&) {
                     // The end request starts the bound itself, just as a user's close does.
                     fake.end_requested();
                     ASSERT_EQ(fake.timers.size(), 1u);
                     EXPECT_LE(fake.timers[0].delay, std::chrono::seconds(1));
                   },
                   bound_passes, {"close_page", "end_page", "close"}},
        // A request that comes again, or while the user's close already waits for the page,
        // asks nothing more of the page.
        EndRequest{"RequestedTwice",
                   [](FakePlatform& fake, FakeWindow& window) {
                     // A second request while the first still waits must not ask the page again.
                     fake.end_requested();
                     fake.end_requested();
                     EXPECT_EQ(window.page_finishers.size(), 1u);
                   },
                   page_finishes, {"close_page", "close"}},
        EndRequest{"WhileTheUsersCloseWaits",
                   [](FakePlatform& fake, FakeWindow& window) {
                     // The user's close starts the wait; the end request after it reuses that wait
                     // and starts no second page request and no second timer.
                     window.close();
                     fake.end_requested();
                     EXPECT_EQ(window.page_finishers.size(), 1u);
                     EXPECT_EQ(fake.timers.size(), 1u);
                   },
                   page_finishes, {"close_page", "close"}}),
    [](const auto& info) { return info.param.name; });

// A request that arrives before the window exists ends the loop at once: no window is made and the
// user callback never runs, yet the exit hooks still run.
TEST_F(ApplicationTest, AnEndRequestBeforeTheWindowIsMadeEndsWithZeroAfterTheExitHooks) {
  // The request is sent from before_ready, before the main window is made.
  platform.before_ready = [](FakePlatform& fake) { fake.end_requested(); };
  auto result = run_as([](FakePlatform&) { FAIL() << "the loop went on after the end request"; });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result.value(), 0);
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_THAT(std::vector(log.end() - 3, log.end()), ElementsAre("first exit", "updater exit", "third exit"));
}

// Each window option must match the configured value, including the absent maximum size and the
// 32-pixel icon.
TEST_F(ApplicationTest, TheMainWindowIsMadeFromTheConfiguration) {
  ASSERT_TRUE(run().ok());
  ASSERT_EQ(platform.windows.size(), 1u);
  const platform::WindowOptions& options = main_window().options;
  EXPECT_EQ(options.title, "QIV");
  EXPECT_EQ(options.inner_size.width, 900);
  EXPECT_EQ(options.inner_size.height, 700);
  ASSERT_TRUE(options.min_inner_size);
  EXPECT_EQ(options.min_inner_size->width, 640);
  EXPECT_EQ(options.min_inner_size->height, 480);
  EXPECT_FALSE(options.max_inner_size);
  EXPECT_FALSE(options.center);
  EXPECT_TRUE(options.resizable);
  EXPECT_TRUE(options.decorations);
  EXPECT_FALSE(options.maximized);
  EXPECT_FALSE(options.fullscreen);
  ASSERT_TRUE(options.icon);
  EXPECT_EQ(options.icon->width, 32u);
  EXPECT_EQ(options.icon->height, 32u);
  // RGBA uses four bytes per pixel: 32 × 32 × 4 = 4096.
  EXPECT_EQ(options.icon->rgba.size(), 4096u);
  // Shown with the keyboard focus only after the components were told it is ready.
  EXPECT_EQ(main_window().shown, 1);
  EXPECT_TRUE(main_window().focused);
}

TEST_F(ApplicationTest, TheWebViewKeepsItsProfileUnderTheIdentifierAndOpensThePrivateOrigin) {
  ASSERT_TRUE(run().ok());
  ASSERT_TRUE(main_window().web_view_options);
  const platform::WebViewOptions& options = *main_window().web_view_options;
  // The profile folder is the data folder joined with the application's identifier.
  const auto profile = *platform.data_folder / "com.quillbarrow.qiv";
  EXPECT_EQ(options.profile_folder, profile);
  EXPECT_TRUE(std::filesystem::is_directory(profile));  // made with its missing parents
  EXPECT_FALSE(options.incognito);
  EXPECT_FALSE(options.developer_tools);
  EXPECT_FALSE(options.zoom_hotkeys);
  EXPECT_TRUE(options.default_context_menus);
  EXPECT_FALSE(options.external_drop);
  EXPECT_FALSE(options.swipe_navigation);
  EXPECT_TRUE(options.autofill);
  EXPECT_EQ(options.language, "en-US");  // no locale variable set
  EXPECT_EQ(options.compositing, platform::Compositing::off);  // no GPU found
  // The page loads from the private qiv origin and not from a file or a network address.
  EXPECT_THAT(main_window().navigations, ElementsAre("qiv://localhost/"));
}

TEST_F(ApplicationTest, TheQivSchemeIsAnsweredByTheFileHost) {
  platform::ResourceResponse page;
  ASSERT_TRUE(run(std::nullopt, [&](FakeWindow& window) {
                const platform::WebViewOptions& options = *window.web_view_options;
                ASSERT_EQ(options.schemes.size(), 1u);
                EXPECT_EQ(options.schemes[0].name, "qiv");
                // Calls the registered scheme handler directly with a GET for the root, as the web
                // view would, while the window still stands.
                page = options.schemes[0].handler({"GET", "qiv://localhost/", {}, {}});
              }).ok());
  EXPECT_EQ(page.status, 200);
  // The answer grants its own origin through the CORS header.
  EXPECT_THAT(page.headers, ::testing::Contains(std::pair<std::string, std::string>(
                                "Access-Control-Allow-Origin", "qiv://localhost")));
  EXPECT_THAT(std::string(page.body.begin(), page.body.end()), HasSubstr("<html"));
}

// The bridge script must come first among the injected scripts, so it runs before the components'
// own scripts.
TEST_F(ApplicationTest, TheBridgeComesFirstAmongTheInjectedScriptsThenTheComponentsInOrder) {
  ASSERT_TRUE(run().ok());
  const auto& scripts = main_window().web_view_options->initialisation_scripts;
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_THAT(scripts[0], HasSubstr("__QIV_INTERNALS__"));
  EXPECT_THAT(std::vector(scripts.begin() + 1, scripts.end()),
              ElementsAre("/* first */", "/* updater */", "/* third */"));
}

TEST_F(ApplicationTest, TheWebViewSpeaksTheLanguageOfTheLocaleEnvironment) {
  // LC_MESSAGES wins over LANG, and its codeset and modifier are dropped: de_DE.UTF-8@euro becomes
  // de-DE, with the underscore turned into a hyphen.
  platform.environment = {{"LC_MESSAGES", "de_DE.UTF-8@euro"}, {"LANG", "fr_FR.UTF-8"}};
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(main_window().web_view_options->language, "de-DE");
}

TEST_F(ApplicationTest, TheWebViewCompositesWhereThePlatformFoundAGpu) {
  // With these two devices the web view keeps the runtime's default compositing instead of turning
  // it off.
  platform.graphics = {{"renderD128", false, "i915"}, {"renderD129", true, "amdgpu"}};
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(main_window().web_view_options->compositing, platform::Compositing::runtime_default);
}

// The runtime may settle its drawing for the whole process when it starts: the event loop is
// told the same choice the web view gets, before any window is made.
TEST_F(ApplicationTest, TheEventLoopIsToldHowTheWebViewWillDraw) {
  // Each device list paired with the compositing that both the loop and the web view must get: no
  // device, or a vgem device, turns it off; an i915 device leaves the runtime default.
  const struct {
    std::vector<platform::GraphicsDevice> devices;
    platform::Compositing expected;
  } cases[] = {
      {{}, platform::Compositing::off},
      {{{"renderD128", true, "vgem"}}, platform::Compositing::off},
      {{{"renderD128", true, "i915"}}, platform::Compositing::runtime_default},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.devices.empty() ? "no device" : c.devices[0].driver);
    // A fresh platform for each case, so one run's loop_compositing and windows cannot mix with
    // the next.
    FakePlatform fresh;
    // Shares the fixture's data folder so the profile folder can still be made.
    fresh.data_folder = platform.data_folder;
    fresh.graphics = c.devices;
    fresh.user = [](FakePlatform& fake) { fake.windows.at(0)->close(); };
    framework::Builder builder(fresh);
    ASSERT_TRUE(std::move(builder).run(qiv_lib::run_inner(context::packed_asset_table())).ok());
    EXPECT_EQ(fresh.loop_compositing, c.expected);
    ASSERT_EQ(fresh.windows.size(), 1u);
    EXPECT_EQ(fresh.windows[0]->web_view_options->compositing, c.expected);
  }
}

TEST_F(ApplicationTest, WithoutALocalDataFolderTheRuntimeChoosesThePlace) {
  // With no data folder the profile folder stays unset, and the run still succeeds.
  platform.data_folder.reset();
  ASSERT_TRUE(run().ok());
  EXPECT_FALSE(main_window().web_view_options->profile_folder);
}

TEST_F(ApplicationTest, AFailingComponentSetUpEndsStartUpBeforeTheLoopAndLaterComponents) {
  // The updater, second of three, fails: the error names it, the third component never sets up,
  // and the loop never runs.
  auto result = run("no endpoint");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "failed to initialise the updater component: no endpoint");
  EXPECT_THAT(log, ElementsAre("first setup", ::testing::StartsWith("updater setup")));
  EXPECT_FALSE(platform.loop_ran);
}

TEST_F(ApplicationTest, AnEventLoopThatCannotBeMadeIsAnError) {
  // The loop fails to be made before any component is set up, so the log stays empty.
  platform.event_loop_error = platform::Error{"cannot open the display"};
  auto result = run();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "failed to make the event loop: cannot open the display");
  EXPECT_THAT(log, IsEmpty());
}

// Failures while the window is made: the message, exit code 101, and no exit hooks, so that
// nothing is saved from a run that never started.
struct WindowFailure {
  const char* name;
  // Prepares the platform or the folder so that making the window fails.
  std::function<void(FakePlatform&, const std::filesystem::path&)> arrange;
  // The text expected on standard error after the fixed prefix.
  const char* message;
};

void PrintTo(const WindowFailure& failure, std::ostream* out) { *out << failure.name; }

class WindowFailureTest : public ApplicationTest, public ::testing::WithParamInterface<WindowFailure> {};

TEST_P(WindowFailureTest, EndsStartUpWith101AndItsMessage) {
  // The failure is arranged first; standard error is captured around the run.
  GetParam().arrange(platform, folder.path());
  ::testing::internal::CaptureStderr();
  auto result = run();
  const std::string stderr_text = ::testing::internal::GetCapturedStderr();
  // The run itself succeeds; the failure shows only as exit code 101 and the stderr text.
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 101);
  EXPECT_THAT(stderr_text, ::testing::StartsWith(std::string("Failed to setup app: ") + GetParam().message));
  EXPECT_THAT(log, ::testing::Not(::testing::Contains(HasSubstr("exit"))));
  EXPECT_THAT(log, ::testing::Not(::testing::Contains(HasSubstr("ready"))));
  // Any window that was made was never shown and never got a web view.
  for (const auto& window : platform.windows) {
    EXPECT_EQ(window->shown, 0);
    EXPECT_FALSE(window->web_view_options);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFailureTest,
    ::testing::Values(
        WindowFailure{"MissingRuntime", [](FakePlatform& p, auto&) { p.runtime_installed = false; },
                      "the TestView runtime is not installed\n"},
        WindowFailure{"WindowNotMade",
                      [](FakePlatform& p, auto&) { p.window_error = platform::Error{"no screen"}; },
                      "no screen\n"},
        WindowFailure{"ProfileFolderBlockedByAFile",
                      [](FakePlatform& p, const std::filesystem::path& root) {
                        // The data folder is the temporary root, and a file already has the
                        // profile folder's name, so making the folder fails.
                        p.data_folder = root;
                        std::ofstream(root / "com.quillbarrow.qiv") << "kept";
                      },
                      "failed to create the web-view profile folder "}),
    [](const auto& info) { return info.param.name; });

// A missing runtime is reported in a dialog from inside the running loop, before the loop exits
// with 101.
TEST_F(ApplicationTest, AMissingRuntimeIsToldInTheErrorDialogBeforeStartUpEnds) {
  platform.runtime_installed = false;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(run().ok());
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(platform.dialogs.size(), 1u);
  const platform::ErrorDialog& dialog = platform.dialogs[0];
  EXPECT_EQ(dialog.title, "Error");
  ASSERT_EQ(dialog.paragraphs.size(), 3u);
  EXPECT_EQ(dialog.paragraphs[0].text, "Could not find the TestView Runtime.");
  EXPECT_EQ(dialog.paragraphs[1].text, "Make sure it is installed or install the package testview");
  EXPECT_EQ(dialog.paragraphs[2].text,
            "You may have it installed on another user account, but it is not available for this one.");
  // Compared with a normal start-up, show_error_dialog follows create_window and the loop exits
  // with 101 instead of 0.
  EXPECT_THAT(platform.calls, ElementsAre("watch_end_requests", "claim_profile", "make_event_loop", "web_runtime_available", "run_event_loop",
                                          "create_window", "show_error_dialog", "exit_event_loop 101"));
}

// The file in the profile folder's place keeps its content, and no window is made.
TEST_F(ApplicationTest, AProfileFolderThatCannotBeMadeLeavesWhatIsInItsPlace) {
  platform.data_folder = folder.path();
  std::ofstream(folder.path() / "com.quillbarrow.qiv") << "kept";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(run().ok());
  ::testing::internal::GetCapturedStderr();
  std::ifstream kept(folder.path() / "com.quillbarrow.qiv");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_THAT(platform.windows, IsEmpty());  // the folder comes before the window
}

}  // namespace
}  // namespace qiv
