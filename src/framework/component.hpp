#pragma once
// A component of the framework: set up once before any window exists, then told about each
// window and about the end of the run. Components are initialised in registration order.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/platform.hpp"

namespace qiv::framework {

struct WindowResized {
  platform::PhysicalSize inner_size;
};
struct WindowMoved {
  platform::PhysicalPosition outer_position;
};
struct WindowCloseRequested {};

using WindowEvent = std::variant<WindowResized, WindowMoved, WindowCloseRequested>;

struct ComponentSetup {
  // The component's member of the configuration's `plugins` section; null when there is none.
  const nlohmann::json* plugins = nullptr;
  std::string_view identifier;  // the application's, for the folders a component keeps
  platform::Platform& platform;
};

class Component {
 public:
  virtual ~Component() = default;

  // The component's key in `plugins` and in its command names.
  virtual std::string_view name() const = 0;

  // Once, on the main thread, before the event loop runs. An error ends start-up.
  virtual std::optional<std::string> setup(const ComponentSetup& setup) = 0;

  // Scripts run on every document before the page's own, after the shell's bridge.
  virtual std::vector<std::string> initialisation_scripts() const { return {}; }

  // A window of this label and its web view exist now.
  virtual void window_ready(std::string_view label, platform::Window& window) {}

  virtual void window_event(std::string_view label, const WindowEvent& event) {}

  // The event loop ended normally, after the last window closed.
  virtual void exit() {}
};

}  // namespace qiv::framework
