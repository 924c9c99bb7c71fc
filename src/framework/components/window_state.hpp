#pragma once
// The window-state component: keeps each window's size, position and flags across runs.

#include "framework/component.hpp"

namespace qiv::framework {

class WindowState final : public Component {
 public:
  std::string_view name() const override { return "window-state"; }
  std::optional<std::string> setup(const ComponentSetup&) override { return std::nullopt; }
};

}  // namespace qiv::framework
