/*
 * Declares the host of one GTK top-level window. Construction and the event relays live in
 * gtk_window.cpp, and the queries and setters live in gtk_window_geometry.cpp. The static
 * callbacks get the host as their user data.
 */
#pragma once
// A GTK top-level window that reports to a WindowListener.

#include <gtk/gtk.h>

#include "platform/gtk/web_context_cache.hpp"
#include "platform/window.hpp"
#include "platform/window_listener.hpp"

namespace qiv::platform::gtk {

class GtkWindowHost final : public Window {
 public:
  GtkWindowHost(const WindowOptions& options, WindowListener& listener, WebContextCache& contexts);
  ~GtkWindowHost() override;

  Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) override;
  void show(bool focus) override;

  // gtk_window_geometry.cpp: GTK works in logical pixels; these scale by the window's factor.
  Result<PhysicalSize> inner_size() override;
  Result<PhysicalPosition> outer_position() override;
  Result<bool> is_maximized() override;
  Result<bool> is_minimized() override;
  Result<bool> is_visible() override;
  Result<bool> is_decorated() override;
  Result<bool> is_fullscreen() override;
  Result<std::vector<Monitor>> monitors() override;
  std::optional<Error> set_decorations(bool decorated) override;
  std::optional<Error> set_outer_position(PhysicalPosition position) override;
  std::optional<Error> set_inner_size(PhysicalSize size) override;
  std::optional<Error> maximize() override;
  std::optional<Error> set_fullscreen(bool fullscreen) override;
  std::optional<Error> focus() override;
  void close() override;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_property(GtkWidget*, GdkEventProperty* event, gpointer self);
  static gboolean report_when_idle(gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  void schedule_report();
  void report_geometry();
  int scale() const;
  bool has_state(GdkWindowState state) const;

  GtkWindow* window_ = nullptr;  // null once destroyed
  // Borrowed, so it must outlive the host. It receives close_requested, resized, moved and
  // destroyed.
  WindowListener& listener_;
  // Borrowed cache of web contexts shared with the platform's other windows.
  WebContextCache& contexts_;
  // Set by the first create_web_view that succeeds; later calls return an error.
  bool has_web_view_ = false;
  // The last values sent to the listener; they only count once geometry_known_ is true.
  PhysicalSize last_size_;
  PhysicalPosition last_position_;
  bool geometry_known_ = false;
  guint pending_report_ = 0;  // idle source, 0 when none
};

}  // namespace qiv::platform::gtk
