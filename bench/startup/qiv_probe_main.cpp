// QIV as shipped, on the real platform, except that the page it serves carries the benchmark's
// probe: a platform that passes everything through and wraps the web view's scheme handlers.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "probe_page.hpp"
#include "tests/support/wrapping_platform.hpp"

namespace {

using namespace qiv::platform;

class ProbedWindow final : public qiv::testing::WrappingWindow {
 public:
  using WrappingWindow::WrappingWindow;
  Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) override {
    auto made = WrappingWindow::create_web_view(options);
    ready_ = std::chrono::steady_clock::now();
    return made;
  }
  void show(bool focus) override {
    note_ready_to_shown();
    WrappingWindow::show(focus);
  }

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

  std::chrono::steady_clock::time_point ready_;
  bool noted_ = false;
};

}  // namespace

int main() {
  qiv::testing::WrappingPlatform platform(
      make_platform(), qiv::bench::with_probe,
      [](std::unique_ptr<Window> inner, const qiv::testing::HandlerWrap& wrap) -> std::unique_ptr<Window> {
        return std::make_unique<ProbedWindow>(std::move(inner), wrap);
      });
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
