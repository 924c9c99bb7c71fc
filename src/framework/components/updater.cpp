#include "framework/components/updater.hpp"

namespace qiv::framework {

std::optional<std::string> Updater::setup(const ComponentSetup& setup) {
  auto settings = read_update_settings(setup.plugins ? *setup.plugins : nlohmann::json());
  if (!settings) return settings.error().message;
  settings_ = std::move(settings.value());
  return std::nullopt;
}

bool Updater::offers(std::string_view command) const {
  return command == "check" || command == "download" || command == "install" || command == "download_and_install";
}

CommandAnswer Updater::command(std::string_view command, const nlohmann::json&, const CommandCaller&) {
  // Should a grant ever let one through, it still fetches nothing.
  return CommandFailure{"updates are not available in this build: " + std::string(command) + " does nothing"};
}

}  // namespace qiv::framework
