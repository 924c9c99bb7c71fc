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

 private:
  static void forget_widget(GtkWidget* widget, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);

  WebKitWebView* view_ = nullptr;  // null once GTK has destroyed it with its window
  std::unique_ptr<DownloadSaver> downloads_;
  std::function<void()> page_finished_;  // set while a close waits for the page
};

}  // namespace qiv::platform::gtk
