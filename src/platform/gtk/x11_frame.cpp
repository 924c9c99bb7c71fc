#include "platform/gtk/x11_frame.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace qiv::platform::gtk {
namespace {

// The frame's top-left corner in X's pixels; nullopt where the X server refused a query.
std::optional<GdkPoint> query_frame_origin(Display* display, Window frame) {
  // A reparenting window manager puts the window into a frame window of its own, a child of the
  // root; without one the window itself is that child.
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, frame, &root, &parent, &children, &count)) return std::nullopt;
    if (children) XFree(children);
    if (parent == 0 || parent == root) break;
    frame = parent;
  }
  Window root = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(display, frame, &root, &x, &y, &width, &height, &border, &depth)) return std::nullopt;
  return GdkPoint{x, y};
}

std::optional<GdkPoint> x11_frame_origin(GdkWindow* window) {
  if (!window || std::strcmp(G_OBJECT_TYPE_NAME(window), "GdkX11Window") != 0) return std::nullopt;
  // The frame can go between two queries, when the window manager ends or restarts. The X
  // server then answers with an error, which GDK's own handler would end the process on.
  GdkDisplay* gdk_display = gdk_window_get_display(window);
  gdk_x11_display_error_trap_push(gdk_display);
  const auto origin = query_frame_origin(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window));
  if (gdk_x11_display_error_trap_pop(gdk_display) != 0 || !origin) return std::nullopt;
  const int scale = std::max(gdk_window_get_scale_factor(window), 1);
  return GdkPoint{origin->x / scale, origin->y / scale};
}

}  // namespace

GdkPoint frame_origin(GdkWindow* window) {
  if (const auto origin = x11_frame_origin(window)) return *origin;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(window, &frame);
  return GdkPoint{frame.x, frame.y};
}

}  // namespace qiv::platform::gtk
