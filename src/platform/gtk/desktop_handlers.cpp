// Addresses and files handed to the desktop's chosen programs through GIO.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <signal.h>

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

// Runs in the handler's process between fork and exec, so only async-signal-safe calls. QIV's
// threads keep the end signals blocked and QIV may have been started ignoring them; both are
// QIV's own business. The handler is a program of the desktop's and starts as one from its
// launcher would: nothing blocked, the end signals with their default actions.
void as_own_program(gpointer) {
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, nullptr);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::signal(signal, SIG_DFL);
}

struct Launch {
  std::string address;
  GObjectPtr<GAppLaunchContext> context;
  Done done;
  GObjectPtr<GAppInfo> handler;
  // Held while GIO's launch runs, so that it finds this same connection.
  GObjectPtr<GDBusConnection> bus;
};

void launched(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* error = nullptr;
  g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error);
  launch->done(failure_of(error));
}

// QIV starts the handler's process itself.
void spawn(std::unique_ptr<Launch> launch) {
  GList uris{launch->address.data(), nullptr, nullptr};
  GError* error = nullptr;
  g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(launch->handler.get()), &uris, launch->context.get(),
                                            G_SPAWN_SEARCH_PATH, as_own_program, nullptr, nullptr, nullptr, &error);
  launch->done(failure_of(error));
}

// A handler that the session bus starts: GIO's own launch asks the bus and hears its failure,
// which the launch above would not wait for. Without a bus GIO would start the process itself.
void bus_found(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  launch->bus = GObjectPtr<GDBusConnection>(g_bus_get_finish(result, nullptr));
  if (!launch->bus) return spawn(std::move(launch));
  GList uris{launch->address.data(), nullptr, nullptr};
  GAppInfo* handler = launch->handler.get();
  GAppLaunchContext* context = launch->context.get();
  g_app_info_launch_uris_async(handler, &uris, context, nullptr, launched, launch.release());
}

void found_handler(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* error = nullptr;
  launch->handler = GObjectPtr<GAppInfo>(g_file_query_default_handler_finish(G_FILE(source), result, &error));
  if (!launch->handler) return launch->done(failure_of(error));
  // GIO's handlers here are desktop entries; only their launch lets the child's start be set.
  if (!G_IS_DESKTOP_APP_INFO(launch->handler.get())) {
    return launch->done(Error{"the default handler of " + launch->address + " is not a desktop application"});
  }
  if (!g_desktop_app_info_get_boolean(G_DESKTOP_APP_INFO(launch->handler.get()), "DBusActivatable")) {
    return spawn(std::move(launch));
  }
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, bus_found, launch.release());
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
  // The handler of the address's scheme, or else of its content, as GIO's own default launch finds it.
  GObjectPtr<GFile> file(g_file_new_for_uri(address.c_str()));
  g_file_query_default_handler_async(file.get(), G_PRIORITY_DEFAULT, nullptr, found_handler,
                                     new Launch{address, std::move(context), std::move(done)});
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
