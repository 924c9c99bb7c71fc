/*
 * Builds a GTK top-level window from WindowOptions and relays its close requests, moves, resizes
 * and destruction to a WindowListener. Configure events and changes of _NET_FRAME_EXTENTS both go
 * through schedule_report, which keeps at most one idle source queued. When that source runs,
 * report_geometry scales GTK's logical size and the frame origin by the window's factor, and calls
 * resized or moved only for a value that changed, or both on the first report. A delete-event only
 * asks the listener, and the widget stays until close(). Once GTK destroys the widget, on_destroy
 * nulls window_ and drops the queued report, and the methods that check window_ then do nothing.
 */
#include "platform/gtk/gtk_window.hpp"

#include <algorithm>
#include <cmath>

#include "platform/gtk/gtk_web_view.hpp"
#include "platform/gtk/x11_frame.hpp"

namespace qiv::platform::gtk {
namespace {

// std::lround rounds halves away from zero, so 799.5 logical pixels become 800.
int to_int(double logical) { return static_cast<int>(std::lround(logical)); }

void set_icon(GtkWindow* window, const Icon& icon) {
  // The data must be exactly width × height × 4 bytes (8-bit RGBA with no row padding), so 16×16
  // needs 1024. On a mismatch or a zero width the icon is left unset.
  if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4 || icon.width == 0) return;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  // The pixbuf holds its own reference to the bytes, so ours is dropped just after. The row stride
  // width × 4 matches the unpadded layout checked above.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                static_cast<int>(icon.width),
                                                static_cast<int>(icon.height),
                                                static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  // The window keeps its own reference to the pixbuf, so ours can go.
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

void set_size_limits(GtkWindow* window, const WindowOptions& options) {
  // Zeroed fields are ignored unless their hint flag is set, so one limit can be given without the
  // other. With neither limit, GTK is not called.
  GdkGeometry geometry{};
  int hints = 0;
  if (options.min_inner_size) {
    geometry.min_width = to_int(options.min_inner_size->width);
    geometry.min_height = to_int(options.min_inner_size->height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (options.max_inner_size) {
    geometry.max_width = to_int(options.max_inner_size->width);
    geometry.max_height = to_int(options.max_inner_size->height);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

}  // namespace

GtkWindowHost::GtkWindowHost(const WindowOptions& options, WindowListener& listener,
                             WebContextCache& contexts)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), listener_(listener), contexts_(contexts) {
  gtk_window_set_title(window_, options.title.c_str());
  // GTK sizes are logical already; GDK scales them by the monitor's factor.
  gtk_window_set_default_size(window_, to_int(options.inner_size.width), to_int(options.inner_size.height));
  set_size_limits(window_, options);
  gtk_window_set_position(window_, options.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(window_, options.resizable);
  gtk_window_set_decorated(window_, options.decorations);
  gtk_window_set_skip_taskbar_hint(window_, options.skip_taskbar);
  gtk_window_set_keep_above(window_, options.always_on_top);
  if (options.maximized) gtk_window_maximize(window_);
  if (options.fullscreen) gtk_window_fullscreen(window_);
  if (options.icon) set_icon(window_, *options.icon);

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  // property-notify-event is only delivered with this mask; without it on_property would never
  // run.
  gtk_widget_add_events(GTK_WIDGET(window_), GDK_PROPERTY_CHANGE_MASK);
  g_signal_connect(window_, "property-notify-event", G_CALLBACK(on_property), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

GtkWindowHost::~GtkWindowHost() {
  // The idle source carries a raw `this`, so it must go before the host does.
  if (pending_report_) g_source_remove(pending_report_);
  if (!window_) return;
  // Disconnected before destroying, so that on_destroy does not call listener_.destroyed() from a
  // host already being deleted.
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
}

Result<std::unique_ptr<WebView>> GtkWindowHost::create_web_view(const WebViewOptions& options) {
  if (!window_) return Error{"the window is gone"};
  // GtkWebView adds itself as the window's only child, so a second view is refused.
  if (has_web_view_) return Error{"the window has a web view already"};
  WebKitWebContext* context = contexts_.context_for(options);
  if (!context) return Error{"the web-view runtime could not make its context"};
  // Set only after the context is made, so a failed attempt can be retried.
  has_web_view_ = true;
  return std::unique_ptr<WebView>(std::make_unique<GtkWebView>(window_, context, options));
}

void GtkWindowHost::show(bool focus) {
  if (!window_) return;
  // The hint takes effect when the window is mapped, so it must be set before it is shown.
  gtk_window_set_focus_on_map(window_, focus);
  gtk_widget_show(GTK_WIDGET(window_));
  if (focus) gtk_window_present(window_);
}

gboolean GtkWindowHost::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkWindowHost*>(self)->listener_.close_requested();
  return TRUE;  // the window stays until close(): its page may finish first
}

void GtkWindowHost::close() {
  // GTK holds the widget while it emits a signal, so this may run inside its delete-event.
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

gboolean GtkWindowHost::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  static_cast<GtkWindowHost*>(self)->schedule_report();
  // FALSE lets GTK's own handling of the event go on.
  return FALSE;
}

// Where the frame is read from the window's own extents (off X11), they come in a property of
// their own, apart from the move: a change of them is reported too.
gboolean GtkWindowHost::on_property(GtkWidget*, GdkEventProperty* event, gpointer self) {
  if (event->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")) {
    static_cast<GtkWindowHost*>(self)->schedule_report();
  }
  return FALSE;
}

// A burst of configure events gives one report. pending_report_ is the source id, nonzero while
// one is queued.
void GtkWindowHost::schedule_report() {
  if (!pending_report_) pending_report_ = g_idle_add(report_when_idle, this);
}

gboolean GtkWindowHost::report_when_idle(gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  // Cleared first, so that an event during the report queues a fresh one. The source ends itself
  // by returning G_SOURCE_REMOVE.
  host->pending_report_ = 0;
  if (host->window_) host->report_geometry();
  return G_SOURCE_REMOVE;
}

void GtkWindowHost::report_geometry() {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // Not realized yet: nothing is reported, and geometry_known_ stays false, so the first real
  // report sends both values.
  if (!gdk_window) return;
  // At scale 2, a logical 800×600 window reports 1600×1200 physical pixels.
  const int scale = gdk_window_get_scale_factor(gdk_window);
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  const GdkPoint frame = frame_origin(gdk_window);

  // Negative values clamp to 0 before the unsigned cast.
  const PhysicalSize size{static_cast<std::uint32_t>(std::max(width, 0) * scale),
                          static_cast<std::uint32_t>(std::max(height, 0) * scale)};
  const PhysicalPosition position{frame.x * scale, frame.y * scale};
  // The first report is sent even when it equals the default-built last values.
  const bool first = !geometry_known_;
  geometry_known_ = true;
  if (first || size.width != last_size_.width || size.height != last_size_.height) {
    last_size_ = size;
    listener_.resized(size);
  }
  if (first || position.x != last_position_.x || position.y != last_position_.y) {
    last_position_ = position;
    listener_.moved(position);
  }
}

void GtkWindowHost::on_destroy(GtkWidget*, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  // Nulled first, so that a listener calling back into the host finds it gone.
  host->window_ = nullptr;
  // A report still queued would read a window that no longer exists.
  if (host->pending_report_) g_source_remove(host->pending_report_);
  host->pending_report_ = 0;
  host->listener_.destroyed();
}

}  // namespace qiv::platform::gtk
