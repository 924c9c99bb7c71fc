/*
 * Each hook except initialisation_scripts appends one line to a vector the test owns. The line
 * starts with the component's name, so several components sharing one log show the order the
 * framework called them in. setup hands back the error given at construction, which lets a test
 * make set-up fail.
 */
#pragma once
// A component that writes every hook it receives into a shared log.

#include <string>
#include <vector>

#include "framework/component.hpp"

namespace qiv::testing {

class RecordingComponent final : public framework::Component {
 public:
  RecordingComponent(std::string name, std::vector<std::string>& log,
                     std::optional<std::string> setup_error = std::nullopt)
      : name_(std::move(name)), log_(log), setup_error_(std::move(setup_error)) {}

  std::string_view name() const override { return name_; }
  std::optional<std::string> setup(const framework::ComponentSetup& setup) override {
    // With plugin settings their JSON dump follows the word, so a component without any logs just
    // "component setup".
    log_.push_back(name_ + " setup" + (setup.plugins ? " " + setup.plugins->dump() : ""));
    return setup_error_;
  }
  std::vector<std::string> initialisation_scripts() const override { return {"/* " + name_ + " */"}; }
  void window_ready(std::string_view label, platform::Window&) override {
    log_.push_back(name_ + " ready " + std::string(label));
  }
  void window_event(std::string_view label, const framework::WindowEvent& event) override {
    const char* kind = std::holds_alternative<framework::WindowResized>(event) ? "resized"
                       : std::holds_alternative<framework::WindowMoved>(event) ? "moved"
                                                                                : "close requested";
    log_.push_back(name_ + " " + kind + " " + std::string(label));
  }
  void exit() override { log_.push_back(name_ + " exit"); }

 private:
  std::string name_;
  // Held by reference: the log must outlive the component.
  std::vector<std::string>& log_;
  std::optional<std::string> setup_error_;
};

}  // namespace qiv::testing
