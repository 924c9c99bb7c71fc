#include "platform/gtk/download_saver.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace qiv::platform::gtk {
namespace {

// What one download needs after its view may be gone; owned by the download object.
struct PendingDownload {
  DownloadHandler handler;
  std::string destination;
};

PendingDownload& pending_of(WebKitDownload* download) {
  return *static_cast<PendingDownload*>(g_object_get_data(G_OBJECT(download), "qiv-pending"));
}

std::string path_of(const char* destination) {
  if (!destination) return {};
  // The 4.1 API names the destination as a file URI.
  gchar* path = g_filename_from_uri(destination, nullptr, nullptr);
  std::string out = path ? path : destination;
  g_free(path);
  return out;
}

void answered(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* download = static_cast<WebKitDownload*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(dialog));
    // The dialog has already asked before replacing a file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    pending_of(download).destination = path_of(uri);
    g_free(uri);
  } else {
    webkit_download_cancel(download);
  }
  g_object_unref(dialog);
  g_object_unref(download);
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer) {
  const SaveProposal proposal = pending_of(download).handler.propose(suggested_name ? suggested_name : "");
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* top = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  GtkWindow* parent = top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;

  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(proposal.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                             nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!proposal.folder.empty()) gtk_file_chooser_set_current_folder(chooser, proposal.folder.c_str());
  gtk_file_chooser_set_current_name(chooser, proposal.file_name.c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // Answered later: the download waits until a destination is set or it is cancelled.
  g_signal_connect(dialog, "response", G_CALLBACK(answered), g_object_ref(download));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

gboolean report_failure(gpointer data) {
  std::unique_ptr<std::pair<DownloadHandler, DownloadFailure>> failure(
      static_cast<std::pair<DownloadHandler, DownloadFailure>*>(data));
  if (failure->first.failed) failure->first.failed(failure->second);
  return G_SOURCE_REMOVE;
}

void failed(WebKitDownload* download, GError* error, gpointer) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  const PendingDownload& pending = pending_of(download);
  // Told once the download's own signal is over: the error dialog runs a loop of its own.
  g_idle_add(report_failure, new std::pair<DownloadHandler, DownloadFailure>(
                                 pending.handler, DownloadFailure{pending.destination, error->message}));
}

}  // namespace

DownloadSaver::DownloadSaver(WebKitWebContext* context, WebKitWebView* view, DownloadHandler handler)
    : context_(context), view_(view), handler_(std::move(handler)) {
  g_signal_connect(context_, "download-started", G_CALLBACK(started), this);
}

DownloadSaver::~DownloadSaver() { g_signal_handlers_disconnect_by_data(context_, this); }

void DownloadSaver::started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* saver = static_cast<DownloadSaver*>(self);
  // The context is shared by every view of one profile; each saver takes its own view's.
  if (webkit_download_get_web_view(download) != saver->view_) return;
  g_object_set_data_full(G_OBJECT(download), "qiv-pending", new PendingDownload{saver->handler_, {}},
                         [](gpointer data) { delete static_cast<PendingDownload*>(data); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(failed), nullptr);
}

}  // namespace qiv::platform::gtk
