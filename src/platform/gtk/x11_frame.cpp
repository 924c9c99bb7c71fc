#include "platform/gtk/x11_frame.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <cstring>

namespace qiv::platform::gtk {

std::optional<GdkPoint> x11_frame_origin(GdkWindow* window) {
  if (!window || std::strcmp(G_OBJECT_TYPE_NAME(window), "GdkX11Window") != 0) return std::nullopt;
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Window frame = GDK_WINDOW_XID(window);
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
  const int scale = gdk_window_get_scale_factor(window);
  return GdkPoint{x / (scale > 0 ? scale : 1), y / (scale > 0 ? scale : 1)};
}

}  // namespace qiv::platform::gtk
