// QIV as shipped, on the real platform, except that the page it serves carries the benchmark's
// probe: a platform that passes everything through and wraps the web view's scheme handlers.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "platform/platform.hpp"
#include "probe_page.hpp"

namespace {

using namespace qiv::platform;

class ProbedWindow final : public Window {
 public:
  explicit ProbedWindow(std::unique_ptr<Window> inner) : inner_(std::move(inner)) {}
  Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) override {
    WebViewOptions probed = options;
    for (CustomScheme& scheme : probed.schemes) scheme.handler = qiv::bench::with_probe(scheme.handler);
    auto made = inner_->create_web_view(probed);
    ready_ = std::chrono::steady_clock::now();
    return made;
  }
  void show(bool focus) override {
    note_ready_to_shown();
    inner_->show(focus);
  }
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

 private:
  // The window and its web view exist from here; the components' ready hooks (the window-state
  // restore) run until the first show. With QIV_PROBE_READY_TO_SHOWN set, that time goes there.
  void note_ready_to_shown() {
    const char* log = std::getenv("QIV_PROBE_READY_TO_SHOWN");
    if (!log || noted_) return;
    noted_ = true;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - ready_).count();
    if (FILE* out = std::fopen(log, "a")) {
      std::fprintf(out, "%lld\n", static_cast<long long>(micros));
      std::fclose(out);
    }
  }

  std::unique_ptr<Window> inner_;
  std::chrono::steady_clock::time_point ready_;
  bool noted_ = false;
};

class ProbedPlatform final : public Platform {
 public:
  explicit ProbedPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}
  bool fill_random(std::span<std::uint8_t> buffer) override { return inner_->fill_random(buffer); }
  std::optional<std::filesystem::path> local_data_folder() override { return inner_->local_data_folder(); }
  std::optional<std::filesystem::path> roaming_data_folder() override { return inner_->roaming_data_folder(); }
  std::optional<Error> make_event_loop() override { return inner_->make_event_loop(); }
  bool web_runtime_available() override { return inner_->web_runtime_available(); }
  RuntimeDescription web_runtime() const override { return inner_->web_runtime(); }
  void show_error_dialog(const ErrorDialog& dialog) override { inner_->show_error_dialog(dialog); }
  Result<std::unique_ptr<Window>> create_window(const WindowOptions& options, WindowListener& listener) override {
    auto window = inner_->create_window(options, listener);
    if (!window) return window.error();
    return std::unique_ptr<Window>(std::make_unique<ProbedWindow>(std::move(window.value())));
  }
  int run_event_loop(std::function<void()> ready) override { return inner_->run_event_loop(std::move(ready)); }
  void exit_event_loop(int code) override { inner_->exit_event_loop(code); }

 private:
  std::unique_ptr<Platform> inner_;
};

}  // namespace

int main() {
  ProbedPlatform platform(make_platform());
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
