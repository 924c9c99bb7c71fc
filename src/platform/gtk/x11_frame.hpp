#pragma once
// Where a top-level window's frame stands on an X11 screen.

#include <gdk/gdk.h>

#include <optional>

namespace qiv::platform::gtk {

// The top-left corner of the window manager's frame around the window, in GDK's logical pixels,
// as the X server has it now; nullopt where the window is not on X11. Unlike the frame extents
// that the window manager announces in a property, this cannot be measured half before and half
// after a change: maximising moves the frame and drops its border at once, while the property
// naming the new border may arrive events later.
std::optional<GdkPoint> x11_frame_origin(GdkWindow* window);

}  // namespace qiv::platform::gtk
