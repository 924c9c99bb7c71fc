// QIV as shipped, on the real platform, except that the page it serves carries the benchmark's
// probe, the window notes how long the restore of its saved state takes before it is shown, and
// it prints whether its web view composites.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "startup_probe.hpp"
#include "tests/support/scheme_wrapping_platform.hpp"

namespace {

using namespace qiv::platform;

class ProbedWindow final : public qiv::probe::SchemeWrappingWindow {
 public:
  using SchemeWrappingWindow::SchemeWrappingWindow;

  // The window-state component's first call on a ready window: set_decorations when it restores
  // a record, inner_size when it records a window without one.
  std::optional<Error> set_decorations(bool decorated) override {
    mark_ready();
    return inner().set_decorations(decorated);
  }
  Result<PhysicalSize> inner_size() override {
    mark_ready();
    return inner().inner_size();
  }
  void show(bool focus) override {
    note_ready_to_shown();
    inner().show(focus);
  }
  // Says how the shell chose to draw, so that the figures can be read against the floor's.
  Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) override {
    std::printf("probe compositing %s\n", options.compositing == Compositing::off ? "off" : "on");
    std::fflush(stdout);
    return SchemeWrappingWindow::create_web_view(options);
  }

 private:
  void mark_ready() {
    if (!marked_) ready_ = std::chrono::steady_clock::now();
    marked_ = true;
  }
  // From the restore's first call to the first show: what the restore adds before the window
  // appears. With QIV_PROBE_READY_TO_SHOWN set, the microseconds are appended to that file.
  void note_ready_to_shown() {
    const char* log = std::getenv("QIV_PROBE_READY_TO_SHOWN");
    if (!log || noted_ || !marked_) return;
    noted_ = true;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - ready_).count();
    if (FILE* out = std::fopen(log, "a")) {
      std::fprintf(out, "%lld\n", static_cast<long long>(micros));
      std::fclose(out);
    }
  }

  std::chrono::steady_clock::time_point ready_;
  bool marked_ = false;
  bool noted_ = false;
};

}  // namespace

int main() {
  qiv::probe::SchemeWrappingPlatform platform(
      make_platform(),
      [](ResourceHandler handler) { return qiv::probe::with_probe(std::move(handler), qiv::bench::startup_probe()); },
      [](std::unique_ptr<Window> window, const qiv::probe::HandlerWrap& wrap) -> std::unique_ptr<Window> {
        return std::make_unique<ProbedWindow>(std::move(window), wrap);
      });
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
