/*
 * Decorators over the Platform and Window interfaces. Each override calls the same method of the
 * wrapped object and returns its result unchanged, so a subclass overrides only the calls it means
 * to alter. ForwardingPlatform owns its inner platform and sends every window it creates through
 * the `wrap` hook. A subclass can return a ForwardingWindow subclass there, which then owns the
 * inner window. Both wrappers dereference their inner object with no check, so each must be given
 * a non-null one.
 */
#pragma once
// Pass-through wrappers of the seam, for programs that change one thing of the real platform
// (a benchmark's probe, a test's extra page script) and hand everything else on unchanged.

#include <memory>
#include <string>
#include <utility>

#include "platform/platform.hpp"

namespace qiv::platform {

// Owns the wrapped window, so destroying the wrapper destroys it too.
class ForwardingWindow : public Window {
 public:
  explicit ForwardingWindow(std::unique_ptr<Window> inner) : inner_(std::move(inner)) {}

  // Web views come straight from the inner window and are not wrapped; a subclass that wants to
  // change them overrides this call.
  Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) override {
    return inner_->create_web_view(options);
  }
  void show(bool focus) override { inner_->show(focus); }
  Result<PhysicalSize> inner_size() override { return inner_->inner_size(); }
  Result<PhysicalPosition> outer_position() override { return inner_->outer_position(); }
  Result<bool> is_maximized() override { return inner_->is_maximized(); }
  Result<bool> is_minimized() override { return inner_->is_minimized(); }
  Result<bool> is_visible() override { return inner_->is_visible(); }
  Result<bool> is_decorated() override { return inner_->is_decorated(); }
  Result<bool> is_fullscreen() override { return inner_->is_fullscreen(); }
  Result<std::vector<Monitor>> monitors() override { return inner_->monitors(); }
  std::optional<Error> set_decorations(bool decorated) override { return inner_->set_decorations(decorated); }
  std::optional<Error> set_outer_position(PhysicalPosition at) override { return inner_->set_outer_position(at); }
  std::optional<Error> set_inner_size(PhysicalSize size) override { return inner_->set_inner_size(size); }
  std::optional<Error> maximize() override { return inner_->maximize(); }
  std::optional<Error> set_fullscreen(bool fullscreen) override { return inner_->set_fullscreen(fullscreen); }
  std::optional<Error> focus() override { return inner_->focus(); }
  void close() override { inner_->close(); }

 protected:
  // Lets a subclass pass on a call it overrides after its own step, for example calling
  // inner().show(focus) after changing something first.
  Window& inner() { return *inner_; }

 private:
  std::unique_ptr<Window> inner_;
};

// `wrap` turns each window the inner platform makes into the program's own.
class ForwardingPlatform : public Platform {
 public:
  // Takes ownership of the inner platform, which is destroyed together with this wrapper.
  explicit ForwardingPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}

  bool fill_random(std::span<std::uint8_t> buffer) override { return inner_->fill_random(buffer); }
  std::optional<std::filesystem::path> local_data_folder() override { return inner_->local_data_folder(); }
  std::optional<std::filesystem::path> roaming_data_folder() override { return inner_->roaming_data_folder(); }
  std::optional<std::filesystem::path> home_folder() override { return inner_->home_folder(); }
  std::optional<std::filesystem::path> downloads_folder() override { return inner_->downloads_folder(); }
  std::optional<std::string> environment_variable(std::string_view name) override {
    return inner_->environment_variable(name);
  }
  std::optional<Error> make_event_loop(Compositing web_views) override {
    return inner_->make_event_loop(web_views);
  }
  bool web_runtime_available() override { return inner_->web_runtime_available(); }
  RuntimeDescription web_runtime() const override { return inner_->web_runtime(); }
  std::vector<GraphicsDevice> graphics_devices() override { return inner_->graphics_devices(); }
  void show_error_dialog(const ErrorDialog& dialog) override { inner_->show_error_dialog(dialog); }
  Result<std::unique_ptr<Window>> create_window(const WindowOptions& options, WindowListener& listener) override {
    auto window = inner_->create_window(options, listener);
    // A failed creation hands its error back untouched and `wrap` is not called; only a created
    // window reaches the hook.
    if (!window) return window.error();
    return wrap(std::move(window.value()));
  }
  int run_event_loop(std::function<void()> ready) override { return inner_->run_event_loop(std::move(ready)); }
  void exit_event_loop(int code) override { inner_->exit_event_loop(code); }
  void watch_end_requests(std::function<void()> requested) override {
    inner_->watch_end_requests(std::move(requested));
  }
  std::unique_ptr<Timer> start_timer(std::chrono::milliseconds delay, std::function<void()> fire) override {
    return inner_->start_timer(delay, std::move(fire));
  }
  void open_with_default_handler(const std::string& address, HandlerDone done) override {
    inner_->open_with_default_handler(address, std::move(done));
  }
  void reveal_in_folder(const std::filesystem::path& item, HandlerDone done) override {
    inner_->reveal_in_folder(item, std::move(done));
  }
  ProfileClaim claim_profile(const std::filesystem::path& profile_folder, std::function<void()> asked) override {
    return inner_->claim_profile(profile_folder, std::move(asked));
  }

 protected:
  // The default returns the window as it is, so a plain ForwardingPlatform changes nothing. The
  // listener given to create_window goes to the inner platform directly, whatever `wrap` returns.
  virtual std::unique_ptr<Window> wrap(std::unique_ptr<Window> window) { return window; }

 private:
  std::unique_ptr<Platform> inner_;
};

}  // namespace qiv::platform
