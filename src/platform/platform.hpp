#pragma once
// The seam: every service of the operating system and the web-view runtime that the framework uses.
// One backend implements it (src/platform/<name>/); make_platform() in that backend picks it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error_dialog.hpp"
#include "platform/graphics_device.hpp"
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

// What claiming a profile folder for this process came to. Claimed: this process is the profile's
// one instance until it ends.
struct ProfileClaimed {};
// Another process runs on the profile and was asked to bring its window to the front.
struct ProfileHandedOver {};
// Another process runs on the profile but could not be asked; `reason` says why.
struct ProfileUnreachable {
  std::string reason;
};
// Whether another process runs on the profile could not be told; `reason` says why.
struct ProfileUnguarded {
  std::string reason;
};
using ProfileClaim = std::variant<ProfileClaimed, ProfileHandedOver, ProfileUnreachable, ProfileUnguarded>;

// One call that the event loop makes later; dropping the timer before then cancels it.
class Timer {
 public:
  virtual ~Timer() = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Fills the buffer from the system's random source; false when the source failed.
  virtual bool fill_random(std::span<std::uint8_t> buffer) = 0;

  // The user's folder for local application data; none when it cannot be found.
  virtual std::optional<std::filesystem::path> local_data_folder() = 0;

  // The user's folder for roaming application data (settings that follow the user); none when
  // it cannot be found.
  virtual std::optional<std::filesystem::path> roaming_data_folder() = 0;
  // One variable of the process environment, as the platform's libraries read it; none when
  // it is unset. Asked only for what those libraries would take from it themselves (the locale).
  virtual std::optional<std::string> environment_variable(std::string_view name) = 0;
  // The user's home folder, and the folder the desktop names for downloads; none when unknown.
  virtual std::optional<std::filesystem::path> home_folder() = 0;
  virtual std::optional<std::filesystem::path> downloads_folder() = 0;

  // Makes the native event loop on the calling thread, which must be the main thread.
  // `web_views` is how every web view of this run will draw, for a runtime that settles its
  // drawing for the whole process before its first web view is made.
  virtual std::optional<Error> make_event_loop(Compositing web_views) = 0;

  // Asked once, after the event loop is made: whether the web-view runtime is installed.
  virtual bool web_runtime_available() = 0;
  virtual RuntimeDescription web_runtime() const = 0;
  // The devices the web-view runtime could render on with a GPU; none where it would draw in
  // software. Asked once at every start, before the event loop is made, so it only looks and
  // prints nothing.
  virtual std::vector<GraphicsDevice> graphics_devices() = 0;

  // Blocks the main thread until the user dismisses it.
  virtual void show_error_dialog(const ErrorDialog& dialog) = 0;

  // A hidden window; the listener must outlive it.
  virtual Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                                        WindowListener& listener) = 0;

  // Runs the event loop made above: calls ready once the loop runs, and returns the code
  // given to exit_event_loop.
  virtual int run_event_loop(std::function<void()> ready) = 0;
  virtual void exit_event_loop(int code) = 0;
  // The system asks the program to end: the user's session ends, the terminal it was started
  // from closes, or it is told to stop (SIGTERM, SIGHUP and SIGINT on POSIX). `requested` is
  // called on the main thread, from the event loop, at the first such request; the ones that
  // follow it (a terminal's close and a logout send several) wait for the close it starts, but
  // the user's second interrupt (Ctrl+C) ends the process at once, also while the loop is held
  // up. A request the program was started ignoring stays ignored. Set first, before the event
  // loop is made.
  virtual void watch_end_requests(std::function<void()> requested) = 0;
  // Calls `fire` once, on the main thread, when `delay` has passed; the timer may be dropped
  // from inside `fire`.
  virtual std::unique_ptr<Timer> start_timer(std::chrono::milliseconds delay, std::function<void()> fire) = 0;

  // Handing things to the programs the user chose for them. Neither waits for the program: `done`
  // is called later on the main thread, with the failure if the handler could not be started.
  using HandlerDone = std::function<void(std::optional<Error>)>;
  // The default handler of the address's scheme: the browser for https, the mail program for mailto.
  virtual void open_with_default_handler(const std::string& address, HandlerDone done) = 0;
  // The file manager, showing the item selected in its folder.
  virtual void reveal_in_folder(const std::filesystem::path& item, HandlerDone done) = 0;

  // One process per profile: each keeps the whole store in memory and writes it whole, so two on
  // one profile overwrite each other. Claims `profile_folder` (which exists) for this process,
  // changing nothing in it but the claim's own files; where another process holds it, asks that
  // one to present its window instead. The claim holds until the process ends, however it ends.
  // `asked` is called on the main thread, from the event loop, each time a later start asks this
  // process; requests that come before the loop runs wait for it. Called before the event loop
  // is made, so a start that hands over never opens the display.
  virtual ProfileClaim claim_profile(const std::filesystem::path& profile_folder,
                                     std::function<void()> asked) = 0;
};

std::unique_ptr<Platform> make_platform();

}  // namespace qiv::platform
