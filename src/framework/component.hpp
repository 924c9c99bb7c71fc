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

// Who sent a page command: the labels of the calling window and web view.
struct CommandCaller {
  std::string_view window_label;
  std::string_view web_view_label;
};

// A command's result for the page, or the text its pending result is rejected with.
struct CommandFailure {
  std::string text;
};
using CommandAnswer = std::variant<nlohmann::json, CommandFailure>;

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

  // The window of this label is gone; its handle is not to be used again.
  virtual void window_destroyed(std::string_view label) {}

  // Page commands, by the name after "plugin:<name>|". Called on the main thread, only for
  // commands the component offers and the access check let through.
  virtual bool offers(std::string_view command) const { return false; }
  virtual CommandAnswer command(std::string_view command, const nlohmann::json& arguments,
                                const CommandCaller& caller) {
    return CommandFailure{"unknown command " + std::string(command)};
  }

  // The event loop ended normally, after the last window closed.
  virtual void exit() {}
};

}  // namespace qiv::framework
