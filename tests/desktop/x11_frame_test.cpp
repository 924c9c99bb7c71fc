// Where the window manager's frame stands, read from the X server. A second X connection plays
// the window manager: it puts the window into a frame window of its own and names the frame's
// extents in the window's property, and it can take the frame away between two of the reader's
// queries, as a window manager that restarts does. The queries are watched through XQueryTree,
// which this binary defines over Xlib's.

// GoogleTest before Xlib, whose macro None would stand for a name of GoogleTest's.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>

#include <functional>
#include <string>

#include "platform/gtk/x11_frame.hpp"

namespace {

// What to do once XQueryTree has answered for one window; nothing when no window is named.
Window act_after_query_of = 0;
std::function<void()> act;

}  // namespace

extern "C" Status XQueryTree(Display* display, Window window, Window* root, Window* parent, Window** children,
                             unsigned int* count) {
  using Query = Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*);
  static const auto real = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XQueryTree"));
  const Status status = real(display, window, root, parent, children, count);
  if (act_after_query_of != 0 && window == act_after_query_of) {
    act_after_query_of = 0;
    act();
  }
  return status;
}

namespace qiv::platform::gtk {
namespace {

// When the stand-in window manager takes its frame away: never, right after the reader asked
// for the window's parent, or right after it asked for the frame's.
enum class FrameGone { never, after_window_query, after_frame_query };

struct FrameCase {
  const char* name;
  bool framed;           // the window is put into a frame at (100, 50), 4 and 20 pixels in
  bool maximised;        // the frame then moves to (0, 0) and the window to its corner, while
                         // the extents property still names the old border
  FrameGone gone;        // the frame is destroyed; the window goes back to the root at (204, 170)
  GdkPoint expected;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class FrameOrigin : public ::testing::TestWithParam<FrameCase> {
 protected:
  void SetUp() override {
    wm_ = XOpenDisplay(nullptr);
    ASSERT_NE(wm_, nullptr);
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.x = 30;
    attributes.y = 40;
    attributes.width = 300;
    attributes.height = 200;
    window_ = gdk_window_new(nullptr, &attributes, GDK_WA_X | GDK_WA_Y);
    ASSERT_NE(window_, nullptr);
    gdk_display_sync(gdk_window_get_display(window_));
  }

  void TearDown() override {
    if (window_) gdk_window_destroy(window_);
    if (window_) gdk_display_sync(gdk_display_get_default());
    if (wm_) XCloseDisplay(wm_);
  }

  Window xid() const { return GDK_WINDOW_XID(window_); }

  void set_extents(long left, long right, long top, long bottom) {
    const long extents[] = {left, right, top, bottom};
    XChangeProperty(wm_, xid(), XInternAtom(wm_, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
  }

  Display* wm_ = nullptr;
  GdkWindow* window_ = nullptr;
};

TEST_P(FrameOrigin, IsReadFromTheFrameOrFromTheExtentsWhereTheFrameWentAway) {
  const FrameCase& c = GetParam();
  const Window root = DefaultRootWindow(wm_);
  Window frame = 0;
  if (c.framed) {
    // Override-redirect, as a frame of the window manager's own is in effect: openbox, which
    // holds the redirection on the root, would otherwise be asked to place it.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    frame = XCreateWindow(wm_, root, 100, 50, 308, 224, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect, &attributes);
    XReparentWindow(wm_, xid(), frame, 4, 20);
    set_extents(4, 4, 20, 4);
  }
  if (c.maximised) {
    XMoveWindow(wm_, frame, 0, 0);
    XMoveWindow(wm_, xid(), 0, 0);
  }
  XSync(wm_, False);
  if (c.gone != FrameGone::never) {
    act_after_query_of = c.gone == FrameGone::after_window_query ? xid() : frame;
    act = [this, root, frame] {
      // What the X server does when a window manager ends: its frames go, and the windows it
      // had framed go back to the root where they were on screen.
      XReparentWindow(wm_, xid(), root, 204, 170);
      XDestroyWindow(wm_, frame);
      XSync(wm_, False);
    };
  }

  const GdkPoint origin = frame_origin(window_);
  EXPECT_EQ(act_after_query_of, 0u) << "the reader never asked for the window named";
  act_after_query_of = 0;
  EXPECT_EQ(std::to_string(origin.x) + " " + std::to_string(origin.y),
            std::to_string(c.expected.x) + " " + std::to_string(c.expected.y));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOrigin,
    ::testing::Values(
        FrameCase{"unframed", false, false, FrameGone::never, {30, 40}},
        FrameCase{"framed", true, false, FrameGone::never, {100, 50}},
        // The frame as it is now, not as the extents that lag behind it would place it (-4, -20).
        FrameCase{"maximised_before_the_extents_change", true, true, FrameGone::never, {0, 0}},
        // The X server refuses the next query; the window's place less the extents it had.
        FrameCase{"frame_gone_before_its_parent_is_asked", true, false, FrameGone::after_window_query, {200, 150}},
        FrameCase{"frame_gone_before_its_geometry_is_asked", true, false, FrameGone::after_frame_query, {200, 150}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qiv::platform::gtk

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gdk_set_allowed_backends("x11");
  gdk_init(&argc, &argv);
  return RUN_ALL_TESTS();
}
