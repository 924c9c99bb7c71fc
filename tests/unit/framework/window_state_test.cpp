// The window-state component on a fake window: restore order and each step's condition, the
// monitors' edges, recording a live window, following moves and resizes, the capture on close,
// the save at exit and the three page commands.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fake_platform.hpp"
#include "framework/components/window_state.hpp"
#include "framework/components/window_state_reader.hpp"
#include "framework/components/window_state_writer.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using framework::CommandFailure;
using framework::WindowRestoreRecord;
using framework::WindowRestoreStore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* identifier = "com.example.app";

// One window "main" on the fake platform, seen by a component set up from `file_text`
// (none: no file).
class WindowStateTest : public ::testing::Test {
 protected:
  WindowStateTest() { platform.roaming_folder = folder.path() / "config"; }

  std::filesystem::path file() const { return folder.path() / "config" / identifier / ".window-state.json"; }

  void start(std::optional<std::string> file_text) {
    if (file_text) {
      std::filesystem::create_directories(file().parent_path());
      std::ofstream(file(), std::ios::binary) << *file_text;
    }
    component.setup({nullptr, identifier, platform});
  }
  void start(const WindowRestoreStore& table) { start(framework::window_state_text(table)); }

  void ready() { component.window_ready("main", handle); }
  std::string written() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  WindowRestoreRecord main_record() { return component.table().at("main"); }

  testing::TemporaryFolder folder;
  testing::FakePlatform platform;
  struct NoListener final : platform::WindowListener {
    framework::WindowState* component = nullptr;
    void resized(platform::PhysicalSize size) override { component->window_event("main", framework::WindowResized{size}); }
    void moved(platform::PhysicalPosition at) override { component->window_event("main", framework::WindowMoved{at}); }
    void close_requested() override { component->window_event("main", framework::WindowCloseRequested{}); }
    void destroyed() override { component->window_destroyed("main"); }
  } listener;
  testing::FakeWindow window{platform::WindowOptions{}, listener};
  testing::FakeWindowHandle handle{window};
  framework::WindowState component;

  void SetUp() override { listener.component = &component; }
};

constexpr WindowRestoreRecord saved{1000, 700, 300, 200, 50, 60, false, true, true, false};

TEST_F(WindowStateTest, RestoresEachPartInOrderThenShowsAndFocuses) {
  start({{"main", {1000, 700, 300, 200, 50, 60, false, true, false, true}}});
  ready();
  EXPECT_THAT(window.operations, ElementsAre("set_decorations 0", "set_outer_position 300 200",
                                             "set_inner_size 1000 700", "set_fullscreen 1", "show", "focus"));
  EXPECT_TRUE(window.focused);
}

TEST_F(WindowStateTest, EachStepOfARestoreRunsOnlyWithItsBit) {
  start({{"main", {1000, 700, 300, 200, 50, 60, true, true, false, true}}});
  component.window_ready("main", handle);
  const std::vector<std::pair<std::uint32_t, std::vector<std::string>>> cases{
      {0, {}},
      {framework::restore_size, {"set_inner_size 1000 700"}},
      {framework::restore_position, {"set_outer_position 50 60"}},
      {framework::restore_maximized, {"maximize"}},
      {framework::restore_visible, {"show", "focus"}},
      {framework::restore_decorations, {"set_decorations 0"}},
      {framework::restore_fullscreen, {"set_fullscreen 1"}},
  };
  for (const auto& [mask, expected] : cases) {
    window.operations.clear();
    EXPECT_FALSE(component.restore("main", handle, mask));
    EXPECT_EQ(window.operations, expected) << "mask " << mask;
  }
  // Recording a live window: only the parts in the mask leave the default record.
  window.size = {10, 20};
  window.position = {30, 40};
  window.maximized = true;
  window.decorated = false;
  framework::WindowState fresh;
  fresh.setup({nullptr, identifier, platform});
  window.operations.clear();
  EXPECT_FALSE(fresh.restore("other", handle, framework::restore_size | framework::restore_decorations));
  EXPECT_EQ(fresh.table().at("other"), (WindowRestoreRecord{10, 20, 0, 0, 0, 0, false, true, false, false}));
  EXPECT_THAT(window.operations, IsEmpty());  // not shown without the visible bit
}

TEST_F(WindowStateTest, AMaximisedRecordIsPlacedAtItsPreviousPositionThenMaximised) {
  start({{"main", {1000, 700, 0, 0, 120, 80, true, true, true, false}}});
  ready();
  EXPECT_THAT(window.operations, ElementsAre("set_decorations 1", "set_outer_position 120 80",
                                             "set_inner_size 1000 700", "maximize", "set_fullscreen 0", "show", "focus"));
}

TEST_F(WindowStateTest, AnInvisibleRecordIsNeitherShownNorFocused) {
  WindowRestoreRecord hidden = saved;
  hidden.visible = false;
  start({{"main", hidden}});
  ready();
  EXPECT_EQ(window.shown, 0);
  EXPECT_FALSE(window.focused);
}

// The position is restored only when a corner of the saved rectangle lies on a monitor.
struct CornerCase {
  const char* name;
  std::int32_t x, y;
  std::uint32_t width, height;
  int moves;  // how often the window is placed
};

class CornerTest : public WindowStateTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerTest, PlacesTheWindowOncePerMonitorACornerLiesOn) {
  // Two monitors side by side: [0, 1920) x [0, 1080) and [1920, 3200) x [0, 1024).
  window.monitors = {{{0, 0}, {1920, 1080}}, {{1920, 0}, {1280, 1024}}};
  const CornerCase& c = GetParam();
  start({{"main", {c.width, c.height, c.x, c.y, 0, 0, false, true, true, false}}});
  ready();
  const std::string move = "set_outer_position " + std::to_string(c.x) + " " + std::to_string(c.y);
  EXPECT_EQ(std::count(window.operations.begin(), window.operations.end(), move), c.moves);
  // The size and the rest are restored either way (within the 3200 x 1080 the monitors span).
  EXPECT_THAT(window.operations, ::testing::Contains("set_inner_size " + std::to_string(std::min(c.width, 3200u)) +
                                                     " " + std::to_string(std::min(c.height, 1080u))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CornerTest,
    ::testing::Values(
        CornerCase{"inside_first", 100, 100, 800, 600, 1},
        CornerCase{"spanning_both", 1500, 100, 800, 600, 2},
        CornerCase{"top_left_on_left_and_top_edge", 0, 0, 10, 10, 1},
        CornerCase{"right_corners_on_the_shared_edge", 1910, 500, 10, 10, 2},  // x + width = 1920 is the second's
        CornerCase{"left_of_every_monitor", -900, 100, 800, 600, 0},
        CornerCase{"touching_left_edge_from_outside", -800, 100, 800, 600, 1},  // x + width = 0 lies on it
        CornerCase{"just_past_right_edge", 3200, 100, 800, 600, 0},
        CornerCase{"bottom_edge_excluded", 100, 1080, 800, 600, 0},  // and the second ends at 1024
        CornerCase{"above_every_monitor", 100, -700, 800, 600, 0},
        CornerCase{"below_second_but_on_first", 1950, 1030, 10, 10, 0},
        CornerCase{"sums_past_32_bits", 2147483000, 2147483000, 4294967295u, 4294967295u, 0},
        CornerCase{"far_negative_with_wide_rectangle", INT32_MIN, 10, 4294967295u, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A saved size or place beyond what a window can take is asked for at the nearest value it
// takes; the record keeps what the file said.
struct LimitCase {
  const char* name;
  WindowRestoreRecord record;
  std::string place;  // the move asked for
  std::string size;   // the resize asked for
};

class LimitTest : public WindowStateTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, AsksForNoSizeOrPlaceBeyondTheWindowingLimit) {
  // A monitor far out on both sides, so that the corners of every case lie on one.
  window.monitors = {{{INT32_MIN, INT32_MIN}, {UINT32_MAX, UINT32_MAX}}};
  const LimitCase& c = GetParam();
  start({{"main", c.record}});
  ready();
  const std::vector<std::string> asked(window.operations.begin() + 1, window.operations.begin() + 3);
  EXPECT_THAT(asked, ElementsAre("set_outer_position " + c.place, "set_inner_size " + c.size));
  EXPECT_EQ(main_record(), c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LimitTest,
    ::testing::Values(
        LimitCase{"at_the_limit", {32767, 32767, 32767, -32768, 0, 0, false, true, true, false}, "32767 -32768", "32767 32767"},
        LimitCase{"one_past", {32768, 32768, 32768, -32769, 0, 0, false, true, true, false}, "32767 -32768", "32767 32767"},
        LimitCase{"width_only", {40000, 700, 10, 20, 0, 0, false, true, true, false}, "10 20", "32767 700"},
        LimitCase{"height_only", {900, 4294967295u, 10, 20, 0, 0, false, true, true, false}, "10 20", "900 32767"},
        LimitCase{"far_out_both_ways", {4294967295u, 10, INT32_MIN, 2000000000, 0, 0, false, true, true, false},
                  "-32768 32767", "32767 10"},
        LimitCase{"maximised_uses_prev", {100, 100, 5, 5, -50000, 50000, true, true, true, false}, "-32768 32767", "100 100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowStateTest, AsksForNoSizeLargerThanTheMonitorsSpanTogether) {
  // Two monitors side by side, of different heights: together 3200 x 1080 from (0, 0); and
  // monitors with a gap between them, which the span includes.
  const std::vector<platform::Monitor> side_by_side{{{0, 0}, {1920, 1080}}, {{1920, 0}, {1280, 1024}}};
  const std::vector<platform::Monitor> apart{{{-1000, -500}, {800, 600}}, {{2000, 300}, {1000, 700}}};
  struct Case {
    std::vector<platform::Monitor> monitors;
    std::string failing;
    std::uint32_t width, height;
    std::string asked;
  };
  for (const Case& c : std::vector<Case>{
           {side_by_side, "", 3200, 1080, "3200 1080"},   // exactly the span
           {side_by_side, "", 3201, 1081, "3200 1080"},
           {side_by_side, "", 5000, 700, "3200 700"},
           {side_by_side, "", 4294967295u, 4294967295u, "3200 1080"},
           {apart, "", 9000, 9000, "4000 1500"},
           {{}, "", 40000, 100, "32767 100"},               // no monitors: only the 16-bit limit
           {side_by_side, "monitors", 40000, 5000, "32767 5000"},  // the query failed: the same
       }) {
    window.monitors = c.monitors;
    window.failing = c.failing;
    start({{"main", {c.width, c.height, 10, 10, 0, 0, false, true, true, false}}});
    window.operations.clear();
    EXPECT_FALSE(component.restore("main", handle, framework::restore_size));
    EXPECT_THAT(window.operations, ElementsAre("set_inner_size " + c.asked)) << c.width << " x " << c.height;
  }
}

TEST_F(WindowStateTest, WithoutARecordTheLiveWindowIsRecordedThenShown) {
  // Also a record equal to the default record counts as none; a zero size is kept as it is.
  for (const std::optional<std::string>& file_text :
       {std::optional<std::string>(), std::optional<std::string>(framework::window_state_text({{"main", {}}})),
        std::optional<std::string>("{\"main\": {\"width\": -1}}")}) {
    testing::FakeWindow live{platform::WindowOptions{}, listener};
    testing::FakeWindowHandle live_handle{live};
    framework::WindowState fresh;
    if (file_text) {
      std::filesystem::create_directories(file().parent_path());
      std::ofstream(file(), std::ios::binary) << *file_text;
    }
    live.size = {0, 0};
    live.position = {33, 44};
    live.maximized = true;
    fresh.setup({nullptr, identifier, platform});
    fresh.window_ready("main", live_handle);
    EXPECT_EQ(fresh.table().at("main"), (WindowRestoreRecord{0, 0, 33, 44, 0, 0, true, false, true, false}))
        << file_text.value_or("no file");
    EXPECT_THAT(live.operations, ElementsAre("show", "focus"));
    std::filesystem::remove(file());
  }
}

TEST_F(WindowStateTest, AFailingStepEndsTheRestoreThereAndTheWindowIsStillFollowed) {
  window.failing = "set_inner_size";
  start({{"main", saved}});
  ready();
  EXPECT_THAT(window.operations, ElementsAre("set_decorations 1", "set_outer_position 300 200"));
  listener.moved({5, 6});
  EXPECT_EQ(main_record().x, 5);

  // Recording a live window that cannot tell its size: no record is made, the default one is.
  testing::FakeWindow live{platform::WindowOptions{}, listener};
  testing::FakeWindowHandle live_handle{live};
  live.failing = "inner_size";
  framework::WindowState fresh;
  fresh.setup({nullptr, identifier, platform});
  fresh.window_ready("other", live_handle);
  EXPECT_EQ(fresh.table().at("other"), framework::default_restore_record);
  EXPECT_THAT(live.operations, IsEmpty());
}

TEST_F(WindowStateTest, FollowsMovesAndResizesButNotThoseOfAMinimisedOrMaximisedWindow) {
  start({{"main", saved}});
  ready();
  listener.resized({900, 650});
  listener.moved({400, 250});
  EXPECT_EQ(main_record(), (WindowRestoreRecord{900, 650, 400, 250, 300, 200, false, true, true, false}));

  window.maximized = true;
  listener.resized({1920, 1050});  // ignored
  listener.moved({0, 0});          // kept: prev holds the place before the maximising
  EXPECT_EQ(main_record(), (WindowRestoreRecord{900, 650, 0, 0, 400, 250, false, true, true, false}));

  window.maximized = false;
  window.minimized = true;
  listener.resized({1, 1});
  listener.moved({-32000, -32000});
  EXPECT_EQ(main_record(), (WindowRestoreRecord{900, 650, 0, 0, 400, 250, false, true, true, false}));

  // A query that fails counts as "no"; a zero size is taken as notified.
  window.minimized = false;
  window.failing = "is_m";
  listener.resized({0, 0});
  EXPECT_EQ(main_record().width, 0u);
}

TEST_F(WindowStateTest, MovesAndResizesReportedDuringARestoreAreDropped) {
  window.reports_at_once = true;
  start({{"main", saved}});
  ready();
  EXPECT_EQ(main_record(), saved);  // not (300, 200) with prev (300, 200)
  listener.moved({310, 210});
  EXPECT_EQ(main_record().prev_x, 300);
}

TEST_F(WindowStateTest, TheCloseRequestCapturesTheWholeState) {
  start({{"main", saved}});
  ready();
  window.size = {1111, 777};
  window.position = {12, 34};
  window.fullscreen = true;
  listener.close_requested();
  EXPECT_EQ(main_record(), (WindowRestoreRecord{1111, 777, 12, 34, 50, 60, false, true, true, true}));

  // Closed while maximised: the flag, but not the maximised size or place.
  window.maximized = true;
  window.size = {1920, 1050};
  window.position = {0, 0};
  listener.close_requested();
  EXPECT_EQ(main_record(), (WindowRestoreRecord{1111, 777, 12, 34, 50, 60, true, true, true, true}));

  // Closed while minimised: size and place from before.
  window.maximized = false;
  window.minimized = true;
  window.visible = false;
  listener.close_requested();
  EXPECT_EQ(main_record(), (WindowRestoreRecord{1111, 777, 12, 34, 50, 60, false, false, true, true}));

  // A zero size is not stored; a failing query keeps what was set before it.
  window.minimized = false;
  window.size = {0, 500};
  window.position = {1, 2};
  window.failing = "outer_position";
  window.decorated = false;
  listener.close_requested();
  EXPECT_EQ(main_record(), (WindowRestoreRecord{1111, 777, 12, 34, 50, 60, false, false, false, true}));
}

TEST_F(WindowStateTest, ExitWritesEveryRecordAndKeepsThoseOfAbsentLabels) {
  const WindowRestoreRecord other{640, 480, -100, 7, 3, 4, true, false, false, true};
  start("{\"tool\": [640, 480, -100, 7, 3, 4, true, false, false, true], \"main\": " +
        std::string("{\"width\": 1000, \"height\": 700, \"x\": 300, \"y\": 200, \"prev_x\": 50, \"prev_y\": 60,"
                    " \"maximized\": false, \"visible\": true, \"decorated\": true, \"fullscreen\": false,"
                    " \"note\": \"dropped\"}}"));
  ready();
  window.position = {310, 220};
  listener.moved(window.position);
  listener.close_requested();
  listener.destroyed();
  window.position = {999, 999};  // gone: not captured again
  component.exit();
  const auto table = framework::read_window_state(written());
  ASSERT_TRUE(table);
  EXPECT_EQ(*table, (WindowRestoreStore{{"tool", other}, {"main", {1000, 700, 310, 220, 300, 200, false, true, true, false}}}));
  EXPECT_EQ(written().find("note"), std::string::npos);
}

TEST_F(WindowStateTest, ExitIsSilentWhenNoFolderOrFileCanBeWritten) {
  // No roaming folder: nothing read, nothing written.
  platform.roaming_folder.reset();
  start(std::nullopt);
  ready();
  component.exit();
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "config"));

  // The identifier's folder cannot be made: a file stands in its way, and it stays as it was.
  platform.roaming_folder = folder.path() / "config";
  std::filesystem::create_directories(folder.path() / "config");
  std::ofstream(folder.path() / "config" / identifier) << "in the way";
  ::testing::internal::CaptureStderr();
  component.exit();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  std::ifstream in(folder.path() / "config" / identifier);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "in the way");
}

TEST_F(WindowStateTest, TheThreeCommandsAndTheirFailures) {
  start({{"main", saved}});
  ready();
  window.operations.clear();
  const framework::CommandCaller caller{"main", "main"};
  auto failure = [](const framework::CommandAnswer& answer) {
    const auto* failed = std::get_if<CommandFailure>(&answer);
    return failed ? failed->text : "answered " + std::get<nlohmann::json>(answer).dump();
  };
  using nlohmann::json;

  EXPECT_EQ(std::get<json>(component.command("filename", json::object(), caller)), ".window-state.json");
  EXPECT_EQ(failure(component.command("save_window_state", {{"flags", 64}}, caller)), "Invalid state flags bits: 64");
  EXPECT_EQ(failure(component.command("restore_state", {{"label", "main"}, {"flags", 4294967295u}}, caller)),
            "Invalid state flags bits: 4294967295");
  for (const json& bad : {json(-1), json(1.5), json("3"), json(true)}) {
    EXPECT_THAT(failure(component.command("save_window_state", {{"flags", bad}}, caller)),
                ::testing::HasSubstr("invalid args `flags`"))
        << bad.dump();
  }
  EXPECT_EQ(failure(component.command("restore_state", {{"label", "nowhere"}}, caller)),
            "Couldn't find window with label: nowhere");
  EXPECT_THAT(failure(component.command("restore_state", json::object(), caller)),
              ::testing::HasSubstr("invalid args `label`"));
  EXPECT_THAT(window.operations, IsEmpty());

  // Restore with only the size bit; save with only the position bit captures only the place.
  EXPECT_EQ(std::get<json>(component.command("restore_state", {{"label", "main"}, {"flags", 1}}, caller)), nullptr);
  EXPECT_THAT(window.operations, ElementsAre("set_inner_size 1000 700"));
  window.position = {1, 2};
  window.size = {5, 5};
  EXPECT_EQ(std::get<json>(component.command("save_window_state", {{"flags", 2}}, caller)), nullptr);
  EXPECT_EQ(*framework::read_window_state(written()),
            (WindowRestoreStore{{"main", {1000, 700, 1, 2, 50, 60, false, true, true, false}}}));

  // A failure of the save is answered as text.
  std::filesystem::remove_all(folder.path() / "config");
  std::ofstream(folder.path() / "config") << "not a folder";
  EXPECT_THAT(failure(component.command("save_window_state", json::object(), caller)), ::testing::HasSubstr("cannot"));
}

}  // namespace
}  // namespace qiv
