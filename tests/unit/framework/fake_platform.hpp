#pragma once
// A platform without windows: records what the framework asks of it and lets a test play the
// user (closing a window) from inside the event loop.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace qiv::testing {

// What the framework did with one window; kept by the platform, so a test can read it also
// after the framework let the window go.
struct FakeWindow {
  FakeWindow(platform::WindowOptions options, platform::WindowListener& listener)
      : options(std::move(options)), listener(listener) {}

  platform::WindowOptions options;
  platform::WindowListener& listener;
  std::optional<platform::WebViewOptions> web_view_options;
  std::vector<std::string> navigations;
  int shown = 0;
  bool focused = false;
  bool released = false;  // the framework dropped its handle

  // The live state that queries read and commands change; physical pixels.
  platform::PhysicalSize size{1600, 1200};
  platform::PhysicalPosition position{0, 0};
  bool maximized = false;
  bool minimized = false;
  bool visible = false;
  bool decorated = true;
  bool fullscreen = false;
  std::vector<platform::Monitor> monitors{{{0, 0}, {1920, 1080}}};
  // Every command in order, e.g. "set_outer_position 10 20", "maximize", "show", "focus".
  std::vector<std::string> operations;
  // The query or command of this name fails, e.g. "is_minimized" or "set_inner_size".
  std::string failing;
  // Commands report their moves and resizes at once, as some windowing layers do.
  bool reports_at_once = false;

  // The page finishes leaving as soon as it is asked; off, the test finishes it (or never does)
  // through page_finishers.
  bool page_finishes_at_once = true;
  std::vector<std::function<void()>> page_finishers;  // one per close_page
  bool destroyed = false;

  // What the user's Alt+F4 makes the native window report.
  void close() { listener.close_requested(); }

  // The native window and its web view go, as Window::close makes them.
  void destroy() {
    if (destroyed) return;
    destroyed = true;
    operations.push_back("close");
    listener.destroyed();
  }
};

struct FakeWebView final : platform::WebView {
  explicit FakeWebView(FakeWindow& window) : window(window) {}
  FakeWindow& window;
  void navigate(const std::string& url) override { window.navigations.push_back(url); }
  void close_page(std::function<void()> finished) override {
    window.operations.push_back("close_page");
    if (window.page_finishes_at_once) return finished();
    window.page_finishers.push_back(std::move(finished));
  }
  void end_page() override { window.operations.push_back("end_page"); }
};

// The framework's handle on a FakeWindow.
class FakeWindowHandle final : public platform::Window {
 public:
  explicit FakeWindowHandle(FakeWindow& window) : window_(window) {}
  ~FakeWindowHandle() override { window_.released = true; }

  platform::Result<std::unique_ptr<platform::WebView>> create_web_view(
      const platform::WebViewOptions& given) override {
    window_.web_view_options = given;
    return std::unique_ptr<platform::WebView>(std::make_unique<FakeWebView>(window_));
  }
  void show(bool focus) override {
    ++window_.shown;
    window_.focused = focus;
    window_.visible = true;
    window_.operations.push_back("show");
  }

  platform::Result<platform::PhysicalSize> inner_size() override { return query("inner_size", window_.size); }
  platform::Result<platform::PhysicalPosition> outer_position() override {
    return query("outer_position", window_.position);
  }
  platform::Result<bool> is_maximized() override { return query("is_maximized", window_.maximized); }
  platform::Result<bool> is_minimized() override { return query("is_minimized", window_.minimized); }
  platform::Result<bool> is_visible() override { return query("is_visible", window_.visible); }
  platform::Result<bool> is_decorated() override { return query("is_decorated", window_.decorated); }
  platform::Result<bool> is_fullscreen() override { return query("is_fullscreen", window_.fullscreen); }
  platform::Result<std::vector<platform::Monitor>> monitors() override { return query("monitors", window_.monitors); }

  std::optional<platform::Error> set_decorations(bool decorated) override {
    return command("set_decorations " + std::to_string(decorated), [&] { window_.decorated = decorated; });
  }
  std::optional<platform::Error> set_outer_position(platform::PhysicalPosition at) override {
    return command("set_outer_position " + std::to_string(at.x) + " " + std::to_string(at.y), [&] {
      window_.position = at;
      if (window_.reports_at_once) window_.listener.moved(at);
    });
  }
  std::optional<platform::Error> set_inner_size(platform::PhysicalSize size) override {
    return command("set_inner_size " + std::to_string(size.width) + " " + std::to_string(size.height), [&] {
      window_.size = size;
      if (window_.reports_at_once) window_.listener.resized(size);
    });
  }
  std::optional<platform::Error> maximize() override {
    return command("maximize", [&] { window_.maximized = true; });
  }
  std::optional<platform::Error> set_fullscreen(bool fullscreen) override {
    return command("set_fullscreen " + std::to_string(fullscreen), [&] { window_.fullscreen = fullscreen; });
  }
  std::optional<platform::Error> focus() override {
    return command("focus", [&] { window_.focused = true; });
  }
  void close() override { window_.destroy(); }

 private:
  bool fails(const std::string& operation) const {
    return !window_.failing.empty() && operation.starts_with(window_.failing);
  }
  template <class T>
  platform::Result<T> query(const std::string& name, const T& value) const {
    if (fails(name)) return platform::Error{name + " failed"};
    return value;
  }
  template <class Change>
  std::optional<platform::Error> command(const std::string& operation, Change change) {
    if (fails(operation)) return platform::Error{operation + " failed"};
    window_.operations.push_back(operation);
    change();
    return std::nullopt;
  }

  FakeWindow& window_;
};

// A timer that fires only when the test says so; `live` tells whether it is still wanted.
struct FakeTimer {
  std::chrono::milliseconds delay;
  std::function<void()> fire;
  std::shared_ptr<bool> live = std::make_shared<bool>(true);

  // What the event loop does once the delay has passed: nothing when the timer was dropped.
  void pass() {
    if (!*live) return;
    *live = false;
    auto call = std::move(fire);
    call();
  }
};

class FakeTimerHandle final : public platform::Timer {
 public:
  explicit FakeTimerHandle(std::shared_ptr<bool> live) : live_(std::move(live)) {}
  ~FakeTimerHandle() override { *live_ = false; }

 private:
  std::shared_ptr<bool> live_;
};

class FakePlatform final : public platform::Platform {
 public:
  // Settings a test may change before the run.
  std::function<bool(std::span<std::uint8_t>)> random = [](std::span<std::uint8_t> buffer) {
    std::memset(buffer.data(), 7, buffer.size());
    return true;
  };
  std::optional<std::filesystem::path> data_folder;
  std::optional<std::filesystem::path> roaming_folder;
  std::map<std::string, std::string, std::less<>> environment;
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> downloads;
  std::optional<platform::Error> event_loop_error;
  bool runtime_installed = true;
  // No render device: the machine draws in software.
  std::vector<platform::GraphicsDevice> graphics;
  std::optional<platform::Error> window_error;
  // How claiming the profile comes out.
  platform::ProfileClaim profile_claim = platform::ProfileClaimed{};
  // Runs inside the event loop, after the ready callback.
  std::function<void(FakePlatform&)> user;
  // Runs inside the event loop, before the ready callback.
  std::function<void(FakePlatform&)> before_ready;

  // What happened.
  std::vector<std::string> calls;
  std::vector<platform::ErrorDialog> dialogs;
  std::vector<std::unique_ptr<FakeWindow>> windows;
  std::vector<FakeTimer> timers;  // every timer started, in order
  bool loop_ran = false;
  // How the event loop was told the web views would draw.
  std::optional<platform::Compositing> loop_compositing;
  // Addresses and items handed to the desktop's programs, in order; the test finishes each one
  // by calling its `done`, as the real handler would later.
  std::vector<std::pair<std::string, HandlerDone>> handed;
  // What the system's request to end (a signal on POSIX) reaches the framework through.
  std::function<void()> end_requested;
  // The folder claimed, and what a later start's request reaches the framework through.
  std::optional<std::filesystem::path> claimed_folder;
  std::function<void()> later_start;

  bool fill_random(std::span<std::uint8_t> buffer) override { return random(buffer); }
  std::optional<std::filesystem::path> local_data_folder() override { return data_folder; }
  std::optional<std::filesystem::path> roaming_data_folder() override { return roaming_folder; }
  std::optional<std::string> environment_variable(std::string_view name) override {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::filesystem::path> home_folder() override { return home; }
  std::optional<std::filesystem::path> downloads_folder() override { return downloads; }
  std::optional<platform::Error> make_event_loop(platform::Compositing web_views) override {
    calls.push_back("make_event_loop");
    loop_compositing = web_views;
    return event_loop_error;
  }
  bool web_runtime_available() override {
    calls.push_back("web_runtime_available");
    return runtime_installed;
  }
  platform::RuntimeDescription web_runtime() const override {
    return {"TestView", "install the package testview", std::nullopt};
  }
  std::vector<platform::GraphicsDevice> graphics_devices() override { return graphics; }
  void show_error_dialog(const platform::ErrorDialog& dialog) override {
    calls.push_back("show_error_dialog");
    dialogs.push_back(dialog);
  }
  platform::Result<std::unique_ptr<platform::Window>> create_window(
      const platform::WindowOptions& options, platform::WindowListener& listener) override {
    calls.push_back("create_window");
    if (window_error) return *window_error;
    windows.push_back(std::make_unique<FakeWindow>(options, listener));
    return std::unique_ptr<platform::Window>(std::make_unique<FakeWindowHandle>(*windows.back()));
  }
  int run_event_loop(std::function<void()> ready) override {
    calls.push_back("run_event_loop");
    loop_ran = true;
    if (before_ready) before_ready(*this);
    // A loop told to end before it was ready ends without making the windows.
    if (exit_code_) return *exit_code_;
    ready();
    if (!exit_code_ && user) user(*this);
    // A real loop would run on for ever; the test ends it with this code instead.
    return exit_code_.value_or(-1);
  }
  void exit_event_loop(int code) override {
    calls.push_back("exit_event_loop " + std::to_string(code));
    if (!exit_code_) exit_code_ = code;
  }
  void watch_end_requests(std::function<void()> requested) override {
    calls.push_back("watch_end_requests");
    end_requested = std::move(requested);
  }
  std::unique_ptr<platform::Timer> start_timer(std::chrono::milliseconds delay, std::function<void()> fire) override {
    timers.push_back({delay, std::move(fire)});
    return std::make_unique<FakeTimerHandle>(timers.back().live);
  }
  void open_with_default_handler(const std::string& address, HandlerDone done) override {
    handed.emplace_back("open " + address, std::move(done));
  }
  void reveal_in_folder(const std::filesystem::path& item, HandlerDone done) override {
    handed.emplace_back("reveal " + item.string(), std::move(done));
  }
  platform::ProfileClaim claim_profile(const std::filesystem::path& profile_folder, std::function<void()> asked) override {
    calls.push_back("claim_profile");
    claimed_folder = profile_folder;
    later_start = std::move(asked);
    return profile_claim;
  }

 private:
  std::optional<int> exit_code_;
};

}  // namespace qiv::testing
