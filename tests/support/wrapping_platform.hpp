/*
 * Passes every platform and window call straight to the real object it owns, with one exception.
 * When the platform creates a window, it wraps that window. When that window creates a web view,
 * it passes each custom scheme's handler through the HandlerWrap before the real window sees it.
 * The wrap function is stored once in the WrappingPlatform, and each window keeps only a reference
 * to it. The platform must therefore outlive every window it made.
 */
#pragma once
// The real platform passed through whole, except that every web view's scheme handlers are
// wrapped: for builds that serve the shipped shell a different or instrumented page.

#include <functional>
#include <memory>
#include <utility>

#include "platform/platform.hpp"

namespace qiv::testing {

using HandlerWrap = std::function<platform::ResourceHandler(platform::ResourceHandler)>;

// Open for a build that also watches the window: override and call through.
class WrappingWindow : public platform::Window {
 public:
  // `wrap` is kept by reference, not copied, so the HandlerWrap it names must live as long as this
  // window.
  WrappingWindow(std::unique_ptr<platform::Window> inner, const HandlerWrap& wrap)
      : inner_(std::move(inner)), wrap_(wrap) {}
  platform::Result<std::unique_ptr<platform::WebView>> create_web_view(const platform::WebViewOptions& options) override {
    // The options are copied, so the caller's options keep their unwrapped handlers. Only the copy
    // given to the real window carries the wrapped ones.
    platform::WebViewOptions wrapped = options;
    for (platform::CustomScheme& scheme : wrapped.schemes) scheme.handler = wrap_(scheme.handler);
    return inner_->create_web_view(wrapped);
  }
  // Every method from here to the end forwards to the inner window unchanged, results and errors
  // included.
  void show(bool focus) override { inner_->show(focus); }
  platform::Result<platform::PhysicalSize> inner_size() override { return inner_->inner_size(); }
  platform::Result<platform::PhysicalPosition> outer_position() override { return inner_->outer_position(); }
  platform::Result<bool> is_maximized() override { return inner_->is_maximized(); }
  platform::Result<bool> is_minimized() override { return inner_->is_minimized(); }
  platform::Result<bool> is_visible() override { return inner_->is_visible(); }
  platform::Result<bool> is_decorated() override { return inner_->is_decorated(); }
  platform::Result<bool> is_fullscreen() override { return inner_->is_fullscreen(); }
  platform::Result<std::vector<platform::Monitor>> monitors() override { return inner_->monitors(); }
  std::optional<platform::Error> set_decorations(bool decorated) override { return inner_->set_decorations(decorated); }
  std::optional<platform::Error> set_outer_position(platform::PhysicalPosition position) override {
    return inner_->set_outer_position(position);
  }
  std::optional<platform::Error> set_inner_size(platform::PhysicalSize size) override {
    return inner_->set_inner_size(size);
  }
  std::optional<platform::Error> maximize() override { return inner_->maximize(); }
  std::optional<platform::Error> set_fullscreen(bool fullscreen) override { return inner_->set_fullscreen(fullscreen); }
  std::optional<platform::Error> focus() override { return inner_->focus(); }

 private:
  std::unique_ptr<platform::Window> inner_;
  // This points at WrappingPlatform::wrap_, which is shared by all windows the platform creates.
  const HandlerWrap& wrap_;
};

// Makes the window the framework gets around the real one; the default is a WrappingWindow.
using WindowWrap =
    std::function<std::unique_ptr<platform::Window>(std::unique_ptr<platform::Window>, const HandlerWrap&)>;

class WrappingPlatform final : public platform::Platform {
 public:
  // An empty `window_wrap` means each window is a plain WrappingWindow.
  WrappingPlatform(std::unique_ptr<platform::Platform> inner, HandlerWrap wrap, WindowWrap window_wrap = {})
      : inner_(std::move(inner)), wrap_(std::move(wrap)), window_wrap_(std::move(window_wrap)) {}
  // These calls forward unchanged. Only create_window adds anything.
  bool fill_random(std::span<std::uint8_t> buffer) override { return inner_->fill_random(buffer); }
  std::optional<std::filesystem::path> local_data_folder() override { return inner_->local_data_folder(); }
  std::optional<std::filesystem::path> roaming_data_folder() override { return inner_->roaming_data_folder(); }
  std::optional<platform::Error> make_event_loop() override { return inner_->make_event_loop(); }
  bool web_runtime_available() override { return inner_->web_runtime_available(); }
  platform::RuntimeDescription web_runtime() const override { return inner_->web_runtime(); }
  void show_error_dialog(const platform::ErrorDialog& dialog) override { inner_->show_error_dialog(dialog); }
  platform::Result<std::unique_ptr<platform::Window>> create_window(const platform::WindowOptions& options,
                                                                    platform::WindowListener& listener) override {
    auto window = inner_->create_window(options, listener);
    // A failed creation returns the real platform's error, and nothing gets wrapped.
    if (!window) return window.error();
    // A custom maker receives the real window together with the same wrap reference. Whether
    // scheme handlers get wrapped then depends on that maker.
    if (window_wrap_) return window_wrap_(std::move(window.value()), wrap_);
    return std::unique_ptr<platform::Window>(std::make_unique<WrappingWindow>(std::move(window.value()), wrap_));
  }
  int run_event_loop(std::function<void()> ready) override { return inner_->run_event_loop(std::move(ready)); }
  void exit_event_loop(int code) override { inner_->exit_event_loop(code); }
  void open_with_default_handler(const std::string& address, HandlerDone done) override {
    inner_->open_with_default_handler(address, std::move(done));
  }
  void reveal_in_folder(const std::filesystem::path& item, HandlerDone done) override {
    inner_->reveal_in_folder(item, std::move(done));
  }

 private:
  std::unique_ptr<platform::Platform> inner_;
  HandlerWrap wrap_;
  WindowWrap window_wrap_;
};

}  // namespace qiv::testing
