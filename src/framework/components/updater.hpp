#pragma once
// The updater component: checks and holds its settings from the configuration; nothing starts it.

#include "framework/component.hpp"
#include "framework/components/update_settings.hpp"

namespace qiv::framework {

class Updater final : public Component {
 public:
  std::string_view name() const override { return "updater"; }
  // Reads the section and stores it; installs nothing on windows, events or timers.
  std::optional<std::string> setup(const ComponentSetup& setup) override;

  // Check for an update, download, install, and download and install. The permission table
  // grants none of them, and nothing in the shell calls them.
  bool offers(std::string_view command) const override;
  CommandAnswer command(std::string_view command, const nlohmann::json& arguments, const CommandCaller& caller) override;

  // The settings stored at set-up; none before it.
  const std::optional<UpdateSettings>& settings() const { return settings_; }

 private:
  std::optional<UpdateSettings> settings_;
};

}  // namespace qiv::framework
