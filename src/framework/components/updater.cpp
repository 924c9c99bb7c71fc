#include "framework/components/updater.hpp"

namespace qiv::framework {

std::optional<std::string> Updater::setup(const ComponentSetup& setup) {
  auto settings = read_update_settings(setup.plugins ? *setup.plugins : nlohmann::json());
  if (!settings) return settings.error().message;
  settings_ = std::move(settings.value());
  return std::nullopt;
}

}  // namespace qiv::framework
