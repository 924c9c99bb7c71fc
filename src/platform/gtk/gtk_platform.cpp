#include "platform/gtk/gtk_platform.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "platform/gtk/error_dialog.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/render_nodes.hpp"
#include "platform/gtk/runtime_probe.hpp"

namespace qiv::platform::gtk {

bool GtkPlatform::fill_random(std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t got = getrandom(buffer.data() + done, buffer.size() - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

namespace {

// A GLib timeout source, removed when the timer is dropped before it fires.
class GtkTimer final : public Timer {
 public:
  GtkTimer(std::chrono::milliseconds delay, std::function<void()> fire)
      : fire_(std::move(fire)),
        source_(g_timeout_add(static_cast<guint>(std::max<std::chrono::milliseconds::rep>(delay.count(), 0)),
                              on_fire, this)) {}
  ~GtkTimer() override {
    if (source_) g_source_remove(source_);
  }

 private:
  static gboolean on_fire(gpointer self) {
    auto* timer = static_cast<GtkTimer*>(self);
    timer->source_ = 0;
    // The call may drop the timer, so nothing of it is touched afterwards.
    auto fire = std::move(timer->fire_);
    fire();
    return G_SOURCE_REMOVE;
  }

  std::function<void()> fire_;
  guint source_;
};

// gtk_main_quit ends the outermost loop only, which cannot return while a loop run inside it
// does: a dialog in gtk_dialog_run (the error dialog, the file chooser's question before it
// replaces a file) would hold the exit until answered. A dialog unmapped during its run ends that
// run (with GTK_RESPONSE_NONE); unlike a response, hiding calls none of the dialog's handlers, so
// one that runs no loop of its own just goes from the screen, and none is destroyed while its own
// code still waits on the stack.
void end_dialog_runs() {
  GList* toplevels = gtk_window_list_toplevels();
  // Held, since hiding one may destroy another.
  g_list_foreach(toplevels, reinterpret_cast<GFunc>(g_object_ref), nullptr);
  for (GList* item = toplevels; item; item = item->next) {
    auto* widget = static_cast<GtkWidget*>(item->data);
    if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget)) gtk_widget_hide(widget);
  }
  g_list_free_full(toplevels, g_object_unref);
}

std::optional<std::filesystem::path> folder_or_none(const char* folder) {
  if (!folder || !*folder) return std::nullopt;
  return std::filesystem::path(folder);
}

}  // namespace

std::optional<std::filesystem::path> GtkPlatform::local_data_folder() {
  // $XDG_DATA_HOME, or ~/.local/share when it is unset (GLib's rule).
  return folder_or_none(g_get_user_data_dir());
}

std::optional<std::filesystem::path> GtkPlatform::roaming_data_folder() {
  // $XDG_CONFIG_HOME, or ~/.config when it is unset.
  return folder_or_none(g_get_user_config_dir());
}

std::optional<std::filesystem::path> GtkPlatform::home_folder() { return folder_or_none(g_get_home_dir()); }

std::optional<std::filesystem::path> GtkPlatform::downloads_folder() {
  // XDG_DOWNLOAD_DIR of user-dirs.dirs, as xdg-user-dir reads it; none when it is not set.
  return folder_or_none(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
}

std::optional<std::string> GtkPlatform::environment_variable(std::string_view name) {
  const char* value = g_getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<Error> GtkPlatform::make_event_loop(Compositing web_views) {
  // The settings' hardware-acceleration policy turns compositing off for one view only, after
  // the web context has brought up EGL on the main thread, before the web process is launched.
  // WebKitGTK's own switch, read as the context is made and inherited by the web process, skips
  // that. Set before GTK starts a thread that could read the environment meanwhile; a value the
  // user set stands.
  if (web_views == Compositing::off && !g_getenv(disable_compositing_variable)) {
    g_setenv(disable_compositing_variable, "1", TRUE);
    compositing_switch_set_ = true;
  }
  // GTK 3 can place windows only on X11: prefer it (XWayland on a Wayland desktop).
  gdk_set_allowed_backends("x11,wayland");
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  return std::nullopt;
}

bool GtkPlatform::web_runtime_available() { return access(web_process_path(), X_OK) == 0; }

RuntimeDescription GtkPlatform::web_runtime() const {
  return RuntimeDescription{"WebKitGTK", "install the package libwebkit2gtk-4.1-0", std::nullopt};
}

std::vector<GraphicsDevice> GtkPlatform::graphics_devices() { return render_nodes(render_node_folder()); }

void GtkPlatform::show_error_dialog(const ErrorDialog& dialog) {
  // Once the loop is told to end, a dialog would only hold it.
  if (!ending_) run_error_dialog(dialog);
}

Result<std::unique_ptr<Window>> GtkPlatform::create_window(const WindowOptions& options,
                                                           WindowListener& listener) {
  return std::unique_ptr<Window>(std::make_unique<GtkWindowHost>(options, listener, contexts_));
}

int GtkPlatform::run_event_loop(std::function<void()> ready) {
  ready_ = std::move(ready);
  g_idle_add(run_ready, this);
  gtk_main();
  return exit_code_;
}

gboolean GtkPlatform::run_ready(gpointer self) {
  auto* platform = static_cast<GtkPlatform*>(self);
  if (auto ready = std::move(platform->ready_)) ready();
  return G_SOURCE_REMOVE;
}

void GtkPlatform::exit_event_loop(int code) {
  exit_code_ = code;
  if (gtk_main_level() == 0) return;
  ending_ = true;
  gtk_main_quit();
  end_dialog_runs();
}

void GtkPlatform::watch_end_requests(std::function<void()> requested) {
  end_requested_ = std::move(requested);
  // Ctrl+C, a terminal's hangup and a session's end signal the whole process group or session,
  // WebKit's helper processes with it, which would end at once and take the page's last changes
  // with them. The helpers inherit the signal mask of the thread that starts them, but not what
  // QIV ignores: WebKit starts them with the signals' default actions back.
  sigset_t held;
  sigemptyset(&held);
  sigset_t taken;
  sigemptyset(&taken);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // Held also where QIV ignores it, so that nohup's SIGHUP does not end the helpers either.
    sigaddset(&held, signal);
    // A signal the program was started ignoring stays ignored: nohup's SIGHUP, a background
    // job's SIGINT.
    struct sigaction inherited {};
    if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaddset(&taken, signal);
    // GLib takes the signal into the event loop, so nothing of QIV's runs inside a handler.
    const guint source = g_unix_signal_add(signal, on_end_signal, this);
    if (signal == SIGINT) interrupt_source_ = source;
  }
  // Blocked here, before GTK or WebKit starts its threads, so that they and every helper started
  // from them keep the signals blocked: the helpers end with QIV, as after a close. One thread is
  // older, JavaScriptCore's, with nothing blocked; a signal it takes is handled as in QIV's own.
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
  // One thread of QIV's own takes the signals that QIV handles; an ignored one stays pending.
  std::thread([taken] {
    pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
    for (;;) pause();
  }).detach();
}

gboolean GtkPlatform::on_end_signal(gpointer self) {
  auto* platform = static_cast<GtkPlatform*>(self);
  // Only the first signal starts the close. A terminal that closes hangs up twice (the shell its
  // jobs, then the kernel the foreground group) and a logout sends SIGTERM, then SIGHUP: those
  // wait for the close, which its bound ends.
  auto requested = std::exchange(platform->end_requested_, nullptr);
  if (!requested) return G_SOURCE_CONTINUE;
  // Ctrl+C pressed again ends the process at once, as in other terminal programs, also while
  // the loop is held up: SIGINT gets its default action back.
  const guint interrupt = std::exchange(platform->interrupt_source_, 0);
  const bool interrupted = interrupt != 0 && g_source_get_id(g_main_current_source()) == interrupt;
  if (interrupt != 0) {
    if (!interrupted) g_source_remove(interrupt);
    ::signal(SIGINT, SIG_DFL);
  }
  requested();
  return interrupted ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

std::unique_ptr<Timer> GtkPlatform::start_timer(std::chrono::milliseconds delay, std::function<void()> fire) {
  return std::make_unique<GtkTimer>(delay, std::move(fire));
}

}  // namespace qiv::platform::gtk
