#pragma once
// Where a top-level window's frame stands.

#include <gdk/gdk.h>

namespace qiv::platform::gtk {

// The top-left corner of the window manager's frame around the window, in GDK's logical pixels.
// On X11 it is read from the frame window itself, as the X server has it now. Unlike the frame
// extents that the window manager announces in a property, this cannot be measured half before
// and half after a change: maximising moves the frame and drops its border at once, while the
// property naming the new border may arrive events later. Off X11, and where the X server
// refuses a query because the frame has just gone, it comes from the extents.
GdkPoint frame_origin(GdkWindow* window);

}  // namespace qiv::platform::gtk
