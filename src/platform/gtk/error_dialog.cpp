#include "platform/gtk/error_dialog.hpp"

#include <gtk/gtk.h>

#include <string>

namespace qiv::platform::gtk {
namespace {

std::string escaped(const std::string& text) {
  char* markup = g_markup_escape_text(text.c_str(), -1);
  std::string out = markup;
  g_free(markup);
  return out;
}

std::string markup_of(const ErrorDialog& dialog) {
  std::string markup;
  for (const DialogParagraph& paragraph : dialog.paragraphs) {
    if (!markup.empty()) markup += "\n\n";
    markup += escaped(paragraph.text);
    if (paragraph.link) {
      markup += "<a href=\"" + escaped(paragraph.link->uri) + "\">" + escaped(paragraph.link->text) + "</a>";
    }
  }
  return markup;
}

}  // namespace

void run_error_dialog(const ErrorDialog& dialog) {
  // No primary text in bold: without secondary text the message reads as plain paragraphs.
  GtkWidget* widget = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, nullptr);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(widget), markup_of(dialog).c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  // GTK 3 message dialogs no longer draw their type's icon on their own.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
  gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(widget), icon);
  gtk_widget_show(icon);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // A clicked link opens with the default handler (the label's own behaviour); the dialog stays.
  // Held over the run, which also ends when the dialog is hidden or destroyed meanwhile, as when
  // the loop is told to end.
  g_object_ref(widget);
  gtk_dialog_run(GTK_DIALOG(widget));
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}

}  // namespace qiv::platform::gtk
