#pragma once
// A platform without windows: records what the framework asks of it and lets a test play the
// user (closing a window) from inside the event loop.

#include <cstring>
#include <filesystem>
#include <functional>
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

  // What the user's Alt+F4 makes the native window report.
  void close() {
    listener.close_requested();
    listener.destroyed();
  }
};

struct FakeWebView final : platform::WebView {
  explicit FakeWebView(FakeWindow& window) : window(window) {}
  FakeWindow& window;
  void navigate(const std::string& url) override { window.navigations.push_back(url); }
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
  }

 private:
  FakeWindow& window_;
};

class FakePlatform final : public platform::Platform {
 public:
  // Settings a test may change before the run.
  std::function<bool(std::span<std::uint8_t>)> random = [](std::span<std::uint8_t> buffer) {
    std::memset(buffer.data(), 7, buffer.size());
    return true;
  };
  std::optional<std::filesystem::path> data_folder;
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> downloads;
  std::optional<platform::Error> event_loop_error;
  bool runtime_installed = true;
  std::optional<platform::Error> window_error;
  // Runs inside the event loop, after the ready callback.
  std::function<void(FakePlatform&)> user;

  // What happened.
  std::vector<std::string> calls;
  std::vector<platform::ErrorDialog> dialogs;
  std::vector<std::unique_ptr<FakeWindow>> windows;
  bool loop_ran = false;

  bool fill_random(std::span<std::uint8_t> buffer) override { return random(buffer); }
  std::optional<std::filesystem::path> local_data_folder() override { return data_folder; }
  std::optional<std::filesystem::path> home_folder() override { return home; }
  std::optional<std::filesystem::path> downloads_folder() override { return downloads; }
  std::optional<platform::Error> make_event_loop() override {
    calls.push_back("make_event_loop");
    return event_loop_error;
  }
  bool web_runtime_available() override {
    calls.push_back("web_runtime_available");
    return runtime_installed;
  }
  platform::RuntimeDescription web_runtime() const override {
    return {"TestView", "install the package testview", std::nullopt};
  }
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
    ready();
    if (!exit_code_ && user) user(*this);
    // A real loop would run on for ever; the test ends it with this code instead.
    return exit_code_.value_or(-1);
  }
  void exit_event_loop(int code) override {
    calls.push_back("exit_event_loop " + std::to_string(code));
    if (!exit_code_) exit_code_ = code;
  }

 private:
  std::optional<int> exit_code_;
};

}  // namespace qiv::testing
