#include "platform/gtk/file_picker.hpp"

#include <gtk/gtk.h>

#include <vector>

namespace qiv::platform::gtk {
namespace {

using Folder = std::function<std::filesystem::path()>;

// WebKitGTK's own texts, with its translations.
const char* webkit_text(const char* text) { return g_dgettext("WebKitGTK-4.1", text); }

void picked(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<WebKitFileChooserRequest*>(data);
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<const gchar*> files;
    for (GSList* item = chosen; item; item = item->next) files.push_back(static_cast<const gchar*>(item->data));
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, files.data());
    g_slist_free_full(chosen, g_free);
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  g_object_unref(request);
  g_object_unref(dialog);
}

// WebKitGTK's picker gives the chooser no folder, so it opens on its Recent view. There the
// location field that Ctrl+L opens is not realized yet when the first key typed into it comes,
// and GTK prints a critical for that key's press and its release. Opened on a folder, the chooser
// shows the folder and its field takes every key.
gboolean run_picker(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  const Folder& folder = *static_cast<Folder*>(data);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);

  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(webkit_text(multiple ? "Select Files" : "Select File"), parent,
                                  GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (parent) gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_chooser_set_filter(chooser, filter);
  }
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // A file the input holds already opens its own folder.
  const gchar* const* selected = webkit_file_chooser_request_get_selected_files(request);
  if (selected && selected[0]) {
    gtk_file_chooser_select_filename(chooser, selected[0]);
  } else if (const std::filesystem::path start = folder(); !start.empty()) {
    gtk_file_chooser_set_current_folder(chooser, start.c_str());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(picked), g_object_ref(request));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

}  // namespace

void attach_file_picker(WebKitWebView* view, Folder folder) {
  g_signal_connect_data(view, "run-file-chooser", G_CALLBACK(run_picker), new Folder(std::move(folder)),
                        [](gpointer data, GClosure*) { delete static_cast<Folder*>(data); },
                        GConnectFlags{});
}

}  // namespace qiv::platform::gtk
