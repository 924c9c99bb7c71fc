// The shell as shipped, with one more page script that calls the command channel the way the
// bridge offers it and stores what came back under "channel-probe" in localStorage, so that a
// desktop test can check the channel in the real web view.

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "platform/forwarding.hpp"

namespace {

using namespace qiv::platform;

constexpr const char* probe_script = R"(
(function () {
  if (location.origin !== 'qiv://localhost' || window.top !== window) return;
  var bridge = window.__QIV_INTERNALS__;
  var settle = function (promise) {
    return promise.then(function (value) { return { ok: value }; }, function (text) { return { error: String(text) }; });
  };
  // A call with another key, posted past the bridge: the reply says only that it was dropped,
  // which the bridge turns into a call that never settles.
  var wrong = window.webkit.messageHandlers.qiv.postMessage({ cmd: 'plugin:window-state|filename', invokeKey: 'guess' });
  Promise.all([
    settle(bridge.invoke('plugin:window-state|filename')),
    settle(bridge.invoke('plugin:window-state|save_window_state', { flags: 64 })),
    settle(bridge.invoke('plugin:window-state|restore_state', { label: 'nowhere' })),
    settle(bridge.invoke('plugin:updater|check')),
    settle(bridge.invoke('plugin:window|inner_size')),
    settle(wrong),
  ]).then(function (results) { localStorage.setItem('channel-probe', JSON.stringify(results)); });
})();
)";

class ProbeWindow final : public ForwardingWindow {
 public:
  using ForwardingWindow::ForwardingWindow;
  Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) override {
    WebViewOptions probed = options;
    probed.initialisation_scripts.push_back(probe_script);
    return inner().create_web_view(probed);
  }
};

class ProbePlatform final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

 protected:
  std::unique_ptr<Window> wrap(std::unique_ptr<Window> window) override {
    return std::make_unique<ProbeWindow>(std::move(window));
  }
};

}  // namespace

int main() {
  ProbePlatform platform(make_platform());
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
