#pragma once
// The seam: every service of the operating system and the web-view runtime that the framework uses.
// One backend implements it (src/platform/<name>/); make_platform() in that backend picks it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/error_dialog.hpp"
#include "platform/result.hpp"
#include "platform/window.hpp"
#include "platform/window_listener.hpp"

namespace qiv::platform {

// How the web-view runtime is named to the user, and where it is to be had.
struct RuntimeDescription {
  std::string name;  // e.g. "WebKitGTK"
  // Completes "Make sure it is installed or ...": a link or a package to install.
  std::string obtain_text;
  std::optional<std::string> obtain_link;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Fills the buffer from the system's random source; false when the source failed.
  virtual bool fill_random(std::span<std::uint8_t> buffer) = 0;

  // The user's folder for local application data; none when it cannot be found.
  virtual std::optional<std::filesystem::path> local_data_folder() = 0;

  // The user's home folder, and the folder the desktop names for downloads; none when unknown.
  virtual std::optional<std::filesystem::path> home_folder() = 0;
  virtual std::optional<std::filesystem::path> downloads_folder() = 0;

  // Makes the native event loop on the calling thread, which must be the main thread.
  virtual std::optional<Error> make_event_loop() = 0;

  // Asked once, after the event loop is made: whether the web-view runtime is installed.
  virtual bool web_runtime_available() = 0;
  virtual RuntimeDescription web_runtime() const = 0;

  // Blocks the main thread until the user dismisses it.
  virtual void show_error_dialog(const ErrorDialog& dialog) = 0;

  // A hidden window; the listener must outlive it.
  virtual Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                                        WindowListener& listener) = 0;

  // Runs the event loop made above: calls ready once the loop runs, and returns the code
  // given to exit_event_loop.
  virtual int run_event_loop(std::function<void()> ready) = 0;
  virtual void exit_event_loop(int code) = 0;
};

std::unique_ptr<Platform> make_platform();

}  // namespace qiv::platform
