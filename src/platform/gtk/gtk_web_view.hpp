#pragma once
// A WebKitGTK web view filling a GTK window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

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

 private:
  static void forget_widget(GtkWidget* widget, gpointer self);

  WebKitWebView* view_ = nullptr;  // null once GTK has destroyed it with its window
  std::unique_ptr<DownloadSaver> downloads_;
};

}  // namespace qiv::platform::gtk
