/*
 * Stores the set-up's plugins section, when there is one, as settings.
 */
#include "framework/components/updater.hpp"

namespace qiv::framework {

std::optional<std::string> Updater::setup(const ComponentSetup& setup) {
  if (setup.plugins) settings_ = *setup.plugins;
  return std::nullopt;
}

}  // namespace qiv::framework
