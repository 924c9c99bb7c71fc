/*
 * Starts the shell: makes a Builder with its fixed components, builds the application context on a
 * dedicated thread, then runs the builder with that context. Each failure, whether a thread that
 * cannot start, a panic while building the context or an error from the run, is printed to
 * standard error and becomes fatal_exit_code. On success the run's own value is returned.
 */
#include "lib/run_application.hpp"

#include <cstdio>
#include <optional>

#include "framework/components/link_opener.hpp"
#include "framework/components/updater.hpp"
#include "framework/components/window_state.hpp"
#include "lib/startup_thread.hpp"

namespace qiv_lib {
namespace {

// Says what the thread is for, in the 15 bytes the system keeps.
constexpr const char* startup_thread_name = "new-app-context";

// Prints the message on its own line to standard error, and its return gives callers the fatal
// exit code in one step.
int fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return fatal_exit_code;
}

}  // namespace

qiv::framework::Builder make_builder(qiv::platform::Platform& platform) {
  using namespace qiv::framework;
  Builder builder(platform);
  // LinkOpener is told to open links the user clicks; components are added in the order written.
  builder.add_component(std::make_unique<LinkOpener>(LinkOpenerOptions{.open_clicked_links = true}));
  builder.add_component(std::make_unique<Updater>());
  builder.add_component(std::make_unique<WindowState>());
  return builder;
}

int run_application(qiv::platform::Platform& platform, const ContextBuilder& build_context) {
  qiv::framework::Builder builder = make_builder(platform);

  std::optional<qiv::context::ApplicationContext> context;
  // context is filled on the startup thread. Dereferencing it later relies on an outcome that is
  // neither ThreadNotStarted nor ThreadPanicked meaning build_context returned.
  ThreadOutcome outcome = run_on_thread(startup_thread_name, startup_stack_size,
                                        [&] { context.emplace(build_context()); });
  if (auto* failed = std::get_if<ThreadNotStarted>(&outcome)) {
    return fatal("unable to create thread with 8MiB stack: " + failed->os_error);
  }
  if (std::holds_alternative<ThreadPanicked>(outcome)) {
    return fatal("the generated application context panicked during creation");
  }

  // The builder is moved from, so it runs once; a success carries the exit code that is returned.
  auto result = std::move(builder).run(std::move(*context));
  if (!result) return fatal("error while running application: " + result.error().message);
  return result.value();
}

}  // namespace qiv_lib
