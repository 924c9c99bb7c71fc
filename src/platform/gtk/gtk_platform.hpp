#pragma once
// The Linux backend: GTK 3 windows and event loop, WebKitGTK 4.1 web views.

#include <glib.h>

#include <vector>

#include "platform/gtk/instance_guard.hpp"
#include "platform/gtk/web_context_cache.hpp"
#include "platform/platform.hpp"

namespace qiv::platform::gtk {

class GtkPlatform final : public Platform {
 public:
  bool fill_random(std::span<std::uint8_t> buffer) override;
  std::optional<std::filesystem::path> local_data_folder() override;
  std::optional<std::filesystem::path> roaming_data_folder() override;
  std::optional<std::string> environment_variable(std::string_view name) override;
  std::optional<std::filesystem::path> home_folder() override;
  std::optional<std::filesystem::path> downloads_folder() override;
  std::optional<Error> make_event_loop(Compositing web_views) override;
  bool web_runtime_available() override;
  RuntimeDescription web_runtime() const override;
  std::vector<GraphicsDevice> graphics_devices() override;
  void show_error_dialog(const ErrorDialog& dialog) override;
  Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                                WindowListener& listener) override;
  int run_event_loop(std::function<void()> ready) override;
  void exit_event_loop(int code) override;
  void watch_end_requests(std::function<void()> requested) override;
  std::unique_ptr<Timer> start_timer(std::chrono::milliseconds delay, std::function<void()> fire) override;
  // In desktop_handlers.cpp.
  void open_with_default_handler(const std::string& address, HandlerDone done) override;
  void reveal_in_folder(const std::filesystem::path& item, HandlerDone done) override;
  // In instance_guard.cpp.
  ProfileClaim claim_profile(const std::filesystem::path& profile_folder,
                             std::function<void()> asked) override;

 private:
  static gboolean run_ready(gpointer self);
  static gboolean on_end_signal(gpointer self);

  // WebKitGTK's process-wide switch, which QIV sets where its web views do not composite.
  static constexpr const char* disable_compositing_variable = "WEBKIT_DISABLE_COMPOSITING_MODE";

  WebContextCache contexts_;
  std::function<void()> ready_;
  int exit_code_ = 0;
  bool ending_ = false;                  // the loop is told to end
  std::function<void()> end_requested_;  // empty once the first end signal has come
  guint interrupt_source_ = 0;            // SIGINT's, while QIV handles it
  // The switch is QIV's own, not the user's: the programs it starts do not inherit it.
  bool compositing_switch_set_ = false;
  // Held from the claim until the process ends.
  std::unique_ptr<ProfileGuard> profile_guard_;
};

}  // namespace qiv::platform::gtk
