#pragma once
// One window of the running application with its web view, passing its notifications on.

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

class OpenWindow final : public platform::WindowListener {
 public:
  OpenWindow(std::string label, WindowEvents& events) : label_(std::move(label)), events_(events) {}

  const std::string& label() const { return label_; }
  bool open() const { return open_; }

  // Kept until the run ends, also after the native window is gone.
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<platform::WebView> web_view;

  void resized(platform::PhysicalSize size) override { events_.window_event(*this, WindowResized{size}); }
  void moved(platform::PhysicalPosition position) override {
    events_.window_event(*this, WindowMoved{position});
  }
  void close_requested() override { events_.window_event(*this, WindowCloseRequested{}); }
  void destroyed() override {
    open_ = false;
    events_.window_destroyed(*this);
  }

 private:
  std::string label_;
  WindowEvents& events_;
  bool open_ = true;
};

}  // namespace qiv::framework
