// QIV as shipped, but a closing window waits ten minutes for its page to finish leaving rather
// than a second, so that a test can signal the app while the close still waits for a page that
// does not answer, however slow the machine is.

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "framework/open_window.hpp"
#include "lib/run_application.hpp"
#include "platform/forwarding.hpp"

namespace {

using namespace qiv::platform;

class LongBoundPlatform final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  std::unique_ptr<Timer> start_timer(std::chrono::milliseconds delay, std::function<void()> fire) override {
    if (delay == qiv::framework::page_finish_bound) delay = std::chrono::minutes(10);
    return ForwardingPlatform::start_timer(delay, std::move(fire));
  }
};

}  // namespace

int main() {
  LongBoundPlatform platform(make_platform());
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
