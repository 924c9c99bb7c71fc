#pragma once
// The application builder: everything a run needs besides the application context.

#include <memory>
#include <string>
#include <vector>

#include "context/application_context.hpp"
#include "framework/component.hpp"
#include "platform/platform.hpp"
#include "platform/result.hpp"

namespace qiv::framework {

class Builder {
 public:
  // The defaults: no set-up hook, no commands or event handlers of the program's own, no menu,
  // no tray icon, and a fresh invoke key for this run.
  explicit Builder(platform::Platform& platform);

  // Components are set up, told of windows and of the exit in the order they were added.
  Builder& add_component(std::unique_ptr<Component> component);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  const std::string& invoke_key() const { return invoke_key_; }

  // Runs the application on the calling thread, which must be the main thread. An error when
  // start-up fails before the event loop runs; otherwise the loop's exit code.
  platform::Result<int> run(context::ApplicationContext context) &&;

 private:
  platform::Platform& platform_;
  std::string invoke_key_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace qiv::framework
