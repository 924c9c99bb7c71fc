#pragma once
// Start-up in its order: the builder, the three components, the context built on its own
// thread, the run.

#include <functional>

#include "context/application_context.hpp"
#include "framework/builder.hpp"
#include "platform/platform.hpp"

namespace qiv_lib {

inline constexpr int fatal_exit_code = 101;
inline constexpr std::size_t startup_stack_size = 8 * 1024 * 1024;

using ContextBuilder = std::function<qiv::context::ApplicationContext()>;

// The builder with its defaults and the link opener (link handling on), the updater and the
// window-state component, registered in this order.
qiv::framework::Builder make_builder(qiv::platform::Platform& platform);

// Returns the exit code: the event loop's, or 101 after a fatal message on stderr.
int run_application(qiv::platform::Platform& platform, const ContextBuilder& build_context);

}  // namespace qiv_lib
