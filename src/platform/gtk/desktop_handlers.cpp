// Addresses and files handed to the desktop's chosen programs through GIO.

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/gtk_platform.hpp"

namespace qiv::platform::gtk {
namespace {

using Done = Platform::HandlerDone;

// Takes the GError the finishing call filled in, if any.
std::optional<Error> failure_of(GError* error) {
  if (!error) return std::nullopt;
  Error failure{error->message};
  g_error_free(error);
  return failure;
}

void launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GError* error = nullptr;
  g_app_info_launch_default_for_uri_finish(result, &error);
  (*done)(failure_of(error));
}

void shown(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GError* error = nullptr;
  if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error)) {
    g_variant_unref(reply);
  }
  (*done)(failure_of(error));
}

struct Reveal {
  std::string uri;
  Done done;
};

void connected(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
  if (!bus) return reveal->done(failure_of(error));
  const char* uris[] = {reveal->uri.c_str(), nullptr};
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shown, new Done(std::move(reveal->done)));
}

}  // namespace

void GtkPlatform::open_with_default_handler(const std::string& address, HandlerDone done) {
  // The launch context carries the display and start-up notification to the handler.
  GObjectPtr<GAppLaunchContext> context;
  if (GdkDisplay* display = gdk_display_get_default()) {
    context = GObjectPtr<GAppLaunchContext>(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
  }
  if (compositing_switch_set_) {
    if (!context) context = GObjectPtr<GAppLaunchContext>(g_app_launch_context_new());
    // A browser on WebKitGTK would draw without compositing too.
    g_app_launch_context_unsetenv(context.get(), disable_compositing_variable);
  }
  g_app_info_launch_default_for_uri_async(address.c_str(), context.get(), nullptr,
                                          launched, new Done(std::move(done)));
}

void GtkPlatform::reveal_in_folder(const std::filesystem::path& item, HandlerDone done) {
  // The desktop's file manager service selects the item in its folder; nothing is opened or run.
  GObjectPtr<GFile> file(g_file_new_for_path(item.c_str()));
  char* uri = g_file_get_uri(file.get());
  auto* reveal = new Reveal{uri, std::move(done)};
  g_free(uri);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, connected, reveal);
}

}  // namespace qiv::platform::gtk
