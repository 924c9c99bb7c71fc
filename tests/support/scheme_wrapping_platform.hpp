#pragma once
// The real platform with every web view's scheme handlers wrapped, for test builds of the shell
// (benchmark probes, desktop inspections): everything else passes straight through.

#include <functional>
#include <memory>

#include "platform/platform.hpp"

namespace qiv::probe {

using HandlerWrap = std::function<platform::ResourceHandler(platform::ResourceHandler)>;

class SchemeWrappingPlatform final : public platform::Platform {
 public:
  SchemeWrappingPlatform(std::unique_ptr<platform::Platform> inner, HandlerWrap wrap)
      : inner_(std::move(inner)), wrap_(std::move(wrap)) {}

  bool fill_random(std::span<std::uint8_t> buffer) override { return inner_->fill_random(buffer); }
  std::optional<std::filesystem::path> local_data_folder() override { return inner_->local_data_folder(); }
  std::optional<std::string> environment_variable(std::string_view name) override {
    return inner_->environment_variable(name);
  }
  std::optional<platform::Error> make_event_loop() override { return inner_->make_event_loop(); }
  bool web_runtime_available() override { return inner_->web_runtime_available(); }
  platform::RuntimeDescription web_runtime() const override { return inner_->web_runtime(); }
  void show_error_dialog(const platform::ErrorDialog& dialog) override { inner_->show_error_dialog(dialog); }
  platform::Result<std::unique_ptr<platform::Window>> create_window(const platform::WindowOptions& options,
                                                                    platform::WindowListener& listener) override {
    auto window = inner_->create_window(options, listener);
    if (!window) return window.error();
    return std::unique_ptr<platform::Window>(std::make_unique<Wrapped>(std::move(window.value()), wrap_));
  }
  int run_event_loop(std::function<void()> ready) override { return inner_->run_event_loop(std::move(ready)); }
  void exit_event_loop(int code) override { inner_->exit_event_loop(code); }

 private:
  class Wrapped final : public platform::Window {
   public:
    Wrapped(std::unique_ptr<platform::Window> inner, const HandlerWrap& wrap) : inner_(std::move(inner)), wrap_(wrap) {}
    platform::Result<std::unique_ptr<platform::WebView>> create_web_view(const platform::WebViewOptions& options) override {
      platform::WebViewOptions wrapped = options;
      for (platform::CustomScheme& scheme : wrapped.schemes) scheme.handler = wrap_(scheme.handler);
      return inner_->create_web_view(wrapped);
    }
    void show(bool focus) override { inner_->show(focus); }

   private:
    std::unique_ptr<platform::Window> inner_;
    const HandlerWrap& wrap_;
  };

  std::unique_ptr<platform::Platform> inner_;
  HandlerWrap wrap_;
};

}  // namespace qiv::probe
