#pragma once
// The updater's settings as read from its section of the configuration.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"

namespace qiv::framework {

struct UpdateSettings {
  std::vector<std::string> endpoints;  // where release manifests are asked for, every one https
  std::string pubkey;                  // the minisign public key update files are signed with
  std::string windows_install_mode;    // how the Windows installer runs; empty when not given

  bool operator==(const UpdateSettings&) const = default;
};

// Refuses a section that is not an object, lacks its endpoint list or key, or names an endpoint
// that is not an https address: updates must never come over a connection anyone can alter.
platform::Result<UpdateSettings> read_update_settings(const nlohmann::json& section);

}  // namespace qiv::framework
