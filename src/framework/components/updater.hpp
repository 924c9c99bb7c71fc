#pragma once
// The updater component: holds its settings from the configuration; nothing starts it.

#include "framework/component.hpp"

namespace qiv::framework {

class Updater final : public Component {
 public:
  std::string_view name() const override { return "updater"; }
  std::optional<std::string> setup(const ComponentSetup& setup) override;

  // The settings handed over at set-up; null before it or when there were none.
  const nlohmann::json& settings() const { return settings_; }

 private:
  nlohmann::json settings_;
};

}  // namespace qiv::framework
