/*
 * Answers the Window queries and carries out its setters on the GTK window, converting between
 * GTK's logical pixels and the interface's physical pixels by the scale factor. Reads multiply by
 * the factor; writes divide by it, dropping any remainder. Each method first returns "the window
 * is gone" once window_ is null. Setters return no error when GTK only passes a request on, as
 * with a move on Wayland.
 */
#include <algorithm>
#include <cstring>

#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/x11_frame.hpp"

namespace qiv::platform::gtk {
namespace {

Error gone() { return Error{"the window is gone"}; }

bool is_wayland(GdkDisplay* display) {
  // GDK's Wayland display is recognised by its type name, so no Wayland header is needed.
  return display && std::strcmp(G_OBJECT_TYPE_NAME(display), "GdkWaylandDisplay") == 0;
}

// Integer division truncates: 1601 physical pixels at scale 2 become 800. A factor below 1 counts
// as 1, so there is never a division by zero.
int logical(std::int64_t physical, int scale) { return static_cast<int>(physical / std::max(scale, 1)); }

}  // namespace

// Kept at 1 or more, so that physical values are never multiplied down to zero.
int GtkWindowHost::scale() const { return std::max(gtk_widget_get_scale_factor(GTK_WIDGET(window_)), 1); }

bool GtkWindowHost::has_state(GdkWindowState state) const {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // Without a GdkWindow (not realized), every state reads as false.
  return gdk_window && (gdk_window_get_state(gdk_window) & state) != 0;
}

Result<PhysicalSize> GtkWindowHost::inner_size() {
  if (!window_) return gone();
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  const auto factor = static_cast<std::uint32_t>(scale());
  // An 800×600 logical window at factor 2 gives 1600×1200.
  return PhysicalSize{static_cast<std::uint32_t>(std::max(width, 0)) * factor,
                      static_cast<std::uint32_t>(std::max(height, 0)) * factor};
}

Result<PhysicalPosition> GtkWindowHost::outer_position() {
  if (!window_) return gone();
  const int factor = scale();
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // Only a mapped window has a frame that the window manager has placed.
  if (gdk_window && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    const GdkPoint frame = frame_origin(gdk_window);
    return PhysicalPosition{frame.x * factor, frame.y * factor};
  }
  // Not on screen yet: where it is asked to appear.
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  return PhysicalPosition{x * factor, y * factor};
}

Result<bool> GtkWindowHost::is_maximized() {
  if (!window_) return gone();
  return static_cast<bool>(gtk_window_is_maximized(window_));
}

Result<bool> GtkWindowHost::is_minimized() {
  if (!window_) return gone();
  // False both for a window that is not iconified and for one that is not realized yet.
  return has_state(GDK_WINDOW_STATE_ICONIFIED);
}

Result<bool> GtkWindowHost::is_visible() {
  if (!window_) return gone();
  // This is GTK's shown flag, so a minimized window still counts as visible.
  return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)));
}

Result<bool> GtkWindowHost::is_decorated() {
  if (!window_) return gone();
  return static_cast<bool>(gtk_window_get_decorated(window_));
}

Result<bool> GtkWindowHost::is_fullscreen() {
  if (!window_) return gone();
  return has_state(GDK_WINDOW_STATE_FULLSCREEN);
}

Result<std::vector<Monitor>> GtkWindowHost::monitors() {
  if (!window_) return gone();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  std::vector<Monitor> found;
  // No display gives an empty list.
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  for (int index = 0; index < count; ++index) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, index);
    if (!monitor) continue;
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    // Each monitor has its own factor: a 1920×1080 logical area at factor 2 becomes 3840×2160.
    const int factor = std::max(gdk_monitor_get_scale_factor(monitor), 1);
    found.push_back({{area.x * factor, area.y * factor},
                     {static_cast<std::uint32_t>(std::max(area.width, 0) * factor),
                      static_cast<std::uint32_t>(std::max(area.height, 0) * factor)}});
  }
  return found;
}

std::optional<Error> GtkWindowHost::set_decorations(bool decorated) {
  if (!window_) return gone();
  gtk_window_set_decorated(window_, decorated);
  return std::nullopt;
}

std::optional<Error> GtkWindowHost::set_outer_position(PhysicalPosition position) {
  if (!window_) return gone();
  // GTK 3 cannot place a window on Wayland; the compositor decides.
  if (is_wayland(gtk_widget_get_display(GTK_WIDGET(window_)))) return std::nullopt;
  // The division rounds down: x 101 at factor 2 moves the window to logical 50.
  const int factor = scale();
  // With the default north-west gravity this is the frame's top-left corner.
  gtk_window_move(window_, logical(position.x, factor), logical(position.y, factor));
  return std::nullopt;
}

std::optional<Error> GtkWindowHost::set_inner_size(PhysicalSize size) {
  if (!window_) return gone();
  const int factor = scale();
  // GTK refuses a zero size; one pixel is the smallest it takes.
  gtk_window_resize(window_, std::max(logical(size.width, factor), 1), std::max(logical(size.height, factor), 1));
  return std::nullopt;
}

std::optional<Error> GtkWindowHost::maximize() {
  if (!window_) return gone();
  // A request only: the window manager may refuse it, and the call does not wait for the result.
  gtk_window_maximize(window_);
  return std::nullopt;
}

std::optional<Error> GtkWindowHost::set_fullscreen(bool fullscreen) {
  if (!window_) return gone();
  if (fullscreen) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
  return std::nullopt;
}

std::optional<Error> GtkWindowHost::focus() {
  if (!window_) return gone();
  // Raises the window and asks for focus, mapping it if it is hidden.
  gtk_window_present(window_);
  return std::nullopt;
}

}  // namespace qiv::platform::gtk
