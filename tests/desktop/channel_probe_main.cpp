// The shell as shipped, with one more page script (QIV_PROBE_SCRIPT, a file the build names)
// that calls the shell the way a page can and stores what came back in localStorage, so that a
// desktop test can check the channel and the file host in the real web view.

#include <fstream>
#include <iterator>
#include <string>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "platform/forwarding.hpp"

namespace {

using namespace qiv::platform;

// The page script, from the file the build names.
std::string probe_script() {
  std::ifstream in(QIV_PROBE_SCRIPT);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProbeWindow final : public ForwardingWindow {
 public:
  using ForwardingWindow::ForwardingWindow;
  Result<std::unique_ptr<WebView>> create_web_view(const WebViewOptions& options) override {
    WebViewOptions probed = options;
    probed.initialisation_scripts.push_back(probe_script());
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
