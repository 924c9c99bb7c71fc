#pragma once
// Saves one web view's downloads where the user says, through GTK's native save dialog. Left to
// itself WebKitGTK saves without asking and replaces a file of the same name.

#include <webkit2/webkit2.h>

#include "platform/download.hpp"

namespace qiv::platform::gtk {

class DownloadSaver {
 public:
  DownloadSaver(WebKitWebContext* context, WebKitWebView* view, DownloadHandler handler);
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

 private:
  static void started(WebKitWebContext* context, WebKitDownload* download, gpointer self);

  WebKitWebContext* context_;  // outlives the view: the platform keeps it
  WebKitWebView* view_;
  DownloadHandler handler_;
};

}  // namespace qiv::platform::gtk
