#pragma once
// A WebKitGTK web view filling a GTK window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "platform/gtk/download_saver.hpp"
#include "platform/web_view.hpp"

namespace qiv::platform::gtk {

class GtkWebView final : public WebView {
 public:
  // Adds the view to the window; the window owns the widget from then on.
  GtkWebView(GtkWindow* window, WebKitWebContext* context, const WebViewOptions& options);
  ~GtkWebView() override;

  void navigate(const std::string& url) override;
  void close_page(std::function<void()> finished) override;
  void end_page() override;

 private:
  static void forget_widget(GtkWidget* widget, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);
  static void on_answer(GObject* source, GAsyncResult* result, gpointer self);
  void finish_if_left();

  // A script world of the shell's own, so that the page's globals are not touched.
  static constexpr const char* leaving_world = "qiv-leaving";

  WebKitWebView* view_ = nullptr;  // null once GTK has destroyed it with its window
  std::unique_ptr<DownloadSaver> downloads_;
  std::function<void()> page_finished_;  // set while a close waits for the page
  bool close_emitted_ = false;
  bool page_answered_ = false;
  GCancellable* answers_ = nullptr;  // cancelled with the view, so that no answer comes after it
};

}  // namespace qiv::platform::gtk
