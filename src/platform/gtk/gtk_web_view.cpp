#include "platform/gtk/gtk_web_view.hpp"

#include <utility>

#include "platform/gtk/bridge_channel.hpp"
#include "platform/gtk/file_picker.hpp"

namespace qiv::platform::gtk {
namespace {

void apply_settings(WebKitWebView* view, const WebViewOptions& options) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_html5_local_storage(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, options.developer_tools);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, options.swipe_navigation);
  webkit_settings_set_media_playback_requires_user_gesture(settings,
                                                           !options.media_autoplay_without_gesture);
  // Left alone, WebKitGTK composites always, in software GL where there is no GPU.
  if (options.compositing == Compositing::off) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

// WebKitGTK has no switch for its zoom keys, Ctrl+wheel or pinch: a zoom it starts is undone.
void keep_zoom_at_one(GObject* view, GParamSpec*, gpointer) {
  auto* web_view = WEBKIT_WEB_VIEW(view);
  if (webkit_web_view_get_zoom_level(web_view) != 1.0) webkit_web_view_set_zoom_level(web_view, 1.0);
}

// The web view's own menu minus the developer entries, which the settings already leave out.
gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
  return TRUE;
}

// A page that asks to be kept when it is left asks nobody: WebKitGTK would show its question,
// and the view goes anyway.
gboolean leave_without_asking(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  return TRUE;
}

// A drag that started in another program. WebKitGTK would hand its files to the page and
// navigate to a dropped file; in-page dragging has a source widget and passes.
bool from_outside(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

gboolean refuse_outside_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time,
                               gpointer) {
  if (!from_outside(context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean refuse_outside_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!from_outside(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

void refuse_outside_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  if (from_outside(context)) g_signal_stop_emission_by_name(widget, "drag-leave");
}

void refuse_outside_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData*,
                         guint, guint time, gpointer) {
  if (!from_outside(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  gtk_drag_finish(context, FALSE, FALSE, time);
}

}  // namespace

GtkWebView::GtkWebView(GtkWindow* window, WebKitWebContext* context,
                       const WebViewOptions& options) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const std::string& source : options.initialisation_scripts) {
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  if (options.bridge) attach_bridge_channel(content, view_, *options.bridge);
  g_object_unref(content);
  apply_settings(view_, options);

  if (!options.zoom_hotkeys) g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(keep_zoom_at_one), nullptr);
  if (!options.default_context_menus) g_signal_connect(view_, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
  if (!options.external_drop) {
    g_signal_connect(view_, "drag-motion", G_CALLBACK(refuse_outside_motion), nullptr);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(refuse_outside_drop), nullptr);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(refuse_outside_leave), nullptr);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(refuse_outside_data), nullptr);
  }
  g_signal_connect(view_, "script-dialog", G_CALLBACK(leave_without_asking), nullptr);
  g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
  g_signal_connect(view_, "destroy", G_CALLBACK(forget_widget), this);
  if (options.downloads) downloads_ = std::make_unique<DownloadSaver>(context, view_, *options.downloads);
  if (options.picker_folder) attach_file_picker(view_, options.picker_folder);

  // The view is the window's only child, so it fills the content area and follows every resize.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
}

GtkWebView::~GtkWebView() {
  if (answers_) {
    g_cancellable_cancel(answers_);
    g_object_unref(answers_);
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
}

void GtkWebView::forget_widget(GtkWidget*, gpointer self) { static_cast<GtkWebView*>(self)->view_ = nullptr; }

// try_close runs the page's beforeunload handlers and then emits "close", which the page's own
// window.close() can emit too: only a close that waits is finished by it. WebKit also emits it
// when the web process has not answered within a short wait of its own (tens of milliseconds),
// so the page counts as finished only once a script sent after the question has come back: the
// web process takes its messages in order, so by then the handlers have run.
void GtkWebView::close_page(std::function<void()> finished) {
  if (!view_) return finished();
  page_finished_ = std::move(finished);
  close_emitted_ = false;
  page_answered_ = false;
  webkit_web_view_try_close(view_);
  if (!answers_) answers_ = g_cancellable_new();
  webkit_web_view_evaluate_javascript(view_, "0", -1, leaving_world, nullptr, answers_, on_answer, this);
}

void GtkWebView::on_close(WebKitWebView*, gpointer self) {
  auto* view = static_cast<GtkWebView*>(self);
  view->close_emitted_ = true;
  view->finish_if_left();
}

void GtkWebView::on_answer(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
    g_object_unref(value);
  }
  // Cancelled: the view is gone, and `self` with it. Any other failure is an answer too: the
  // web process has ended, or the page is no longer there to ask.
  const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  if (cancelled) return;
  auto* view = static_cast<GtkWebView*>(self);
  view->page_answered_ = true;
  view->finish_if_left();
}

void GtkWebView::finish_if_left() {
  if (!close_emitted_ || !page_answered_) return;
  if (auto finished = std::exchange(page_finished_, nullptr)) finished();
}

// WebKitGTK kills the web process, which also ends one that is stopped; left alone, a busy one
// would spin until its own watchdog aborts it, seconds after the program has gone.
void GtkWebView::end_page() {
  if (view_) webkit_web_view_terminate_web_process(view_);
}

void GtkWebView::navigate(const std::string& url) {
  if (view_) webkit_web_view_load_uri(view_, url.c_str());
}

}  // namespace qiv::platform::gtk
