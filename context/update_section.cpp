/*
 * Builds the updater settings: one endpoint made of origin plus manifest path, the public key, and
 * passive Windows installs.
 */
#include "context/update_section.hpp"

#include <string>

namespace qiv::context {

nlohmann::json make_update_section(std::string_view release_origin, std::string_view pubkey) {
  return {
      {"endpoints", nlohmann::json::array({std::string(release_origin) + std::string(update_manifest_path)})},
      {"pubkey", std::string(pubkey)},
      {"windows", {{"installMode", "passive"}}},
  };
}

}  // namespace qiv::context
