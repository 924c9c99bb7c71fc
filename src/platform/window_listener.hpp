#pragma once
// What a native window tells the framework. Every call arrives on the main thread.

#include "platform/geometry.hpp"

namespace qiv::platform {

class WindowListener {
 public:
  virtual ~WindowListener() = default;

  virtual void resized(PhysicalSize inner_size) = 0;
  virtual void moved(PhysicalPosition outer_position) = 0;
  // The user asked to close (close box, keyboard, window manager); the window stays until
  // Window::close is called.
  virtual void close_requested() = 0;
  // The window and its web view are gone; the listener is not called again.
  virtual void destroyed() = 0;
};

}  // namespace qiv::platform
