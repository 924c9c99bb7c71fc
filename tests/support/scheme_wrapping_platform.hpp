#pragma once
// The real platform with every web view's scheme handlers wrapped, for test builds of the shell
// (benchmark probes, desktop reports, a page of links): everything else passes straight through.

#include <functional>
#include <memory>
#include <utility>

#include "platform/forwarding.hpp"

namespace qiv::probe {

using HandlerWrap = std::function<platform::ResourceHandler(platform::ResourceHandler)>;

// Open for a build that also watches the window: override and call through.
class SchemeWrappingWindow : public platform::ForwardingWindow {
 public:
  SchemeWrappingWindow(std::unique_ptr<platform::Window> inner, const HandlerWrap& wrap)
      : ForwardingWindow(std::move(inner)), wrap_(wrap) {}

  platform::Result<std::unique_ptr<platform::WebView>> create_web_view(const platform::WebViewOptions& options) override {
    platform::WebViewOptions wrapped = options;
    for (platform::CustomScheme& scheme : wrapped.schemes) scheme.handler = wrap_(scheme.handler);
    return inner().create_web_view(wrapped);
  }

 private:
  const HandlerWrap& wrap_;
};

// `make_window` makes the window the framework gets around the real one; by default a
// SchemeWrappingWindow.
class SchemeWrappingPlatform final : public platform::ForwardingPlatform {
 public:
  using WindowMaker =
      std::function<std::unique_ptr<platform::Window>(std::unique_ptr<platform::Window>, const HandlerWrap&)>;

  SchemeWrappingPlatform(std::unique_ptr<platform::Platform> inner, HandlerWrap wrap, WindowMaker make_window = {})
      : ForwardingPlatform(std::move(inner)), wrap_(std::move(wrap)), make_window_(std::move(make_window)) {}

 protected:
  std::unique_ptr<platform::Window> wrap(std::unique_ptr<platform::Window> window) override {
    if (make_window_) return make_window_(std::move(window), wrap_);
    return std::make_unique<SchemeWrappingWindow>(std::move(window), wrap_);
  }

 private:
  HandlerWrap wrap_;
  WindowMaker make_window_;
};

}  // namespace qiv::probe
