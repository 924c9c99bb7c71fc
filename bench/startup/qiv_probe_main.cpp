// QIV as shipped, on the real platform, except that the page it serves carries the benchmark's
// probe: a platform that passes everything through and wraps the web view's scheme handlers.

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
    return inner_->create_web_view(probed);
  }
  void show(bool focus) override { inner_->show(focus); }

 private:
  std::unique_ptr<Window> inner_;
};

class ProbedPlatform final : public Platform {
 public:
  explicit ProbedPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}
  bool fill_random(std::span<std::uint8_t> buffer) override { return inner_->fill_random(buffer); }
  std::optional<std::filesystem::path> local_data_folder() override { return inner_->local_data_folder(); }
  std::optional<std::filesystem::path> home_folder() override { return inner_->home_folder(); }
  std::optional<std::filesystem::path> downloads_folder() override { return inner_->downloads_folder(); }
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
