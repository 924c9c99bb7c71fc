#pragma once
// One window of the running application with its web view, passing its notifications on.

#include <chrono>
#include <memory>
#include <string>

#include "framework/component.hpp"
#include "platform/platform.hpp"

namespace qiv::framework {

class OpenWindow;

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void window_event(OpenWindow& window, const WindowEvent& event) = 0;
  virtual void window_destroyed(OpenWindow& window) = 0;
};

// How long a closing window waits for its page to finish leaving before it closes anyway.
inline constexpr std::chrono::milliseconds page_finish_bound{1000};

class OpenWindow final : public platform::WindowListener {
 public:
  OpenWindow(std::string label, WindowEvents& events, platform::Platform& platform)
      : label_(std::move(label)), events_(events), platform_(platform) {}

  const std::string& label() const { return label_; }
  bool open() const { return open_; }

  // Kept until the run ends, also after the native window is gone.
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::WebView> web_view;

  void resized(platform::PhysicalSize size) override { events_.window_event(*this, WindowResized{size}); }
  void moved(platform::PhysicalPosition position) override {
    events_.window_event(*this, WindowMoved{position});
  }
  // The components hear the request while the window still stands; the window closes once its
  // page has finished leaving (an open edit ends and the page writes what it holds), or after
  // page_finish_bound when the page does not answer: the page never holds the close up.
  void close_requested() override;
  void destroyed() override {
    open_ = false;
    finish_bound_.reset();
    events_.window_destroyed(*this);
  }

 private:
  void close_now();

  std::string label_;
  WindowEvents& events_;
  platform::Platform& platform_;
  bool open_ = true;
  bool closing_ = false;
  std::unique_ptr<platform::Timer> finish_bound_;
};

}  // namespace qiv::framework
