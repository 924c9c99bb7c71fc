/*
 * Validates the updater section into UpdateSettings and stops at the first problem with a message
 * prefixed "invalid updater settings". "endpoints" must be a list of https addresses in text and
 * "pubkey" must be text. "windows" may be absent; if present it must be an object whose optional
 * "installMode" is text. An empty endpoint list is accepted.
 */
#include "framework/components/update_settings.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace qiv::framework {
namespace {

// The scheme is compared without regard to case, as addresses do; a host must follow it.
bool is_https_address(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (address.size() < scheme.size()) return false;
  const bool scheme_matches = std::equal(scheme.begin(), scheme.end(), address.begin(), [](char want, char got) {
    return want == std::tolower(static_cast<unsigned char>(got));
  });
  if (!scheme_matches) return false;
  const std::string_view rest = address.substr(scheme.size());
  return !rest.empty() && rest.find_first_of("/?#") != 0;
}

platform::Error refusal(const std::string& why) { return platform::Error{"invalid updater settings: " + why}; }

}  // namespace

platform::Result<UpdateSettings> read_update_settings(const nlohmann::json& section) {
  if (!section.is_object()) return refusal("the section is missing or not an object");
  UpdateSettings settings;

  const auto endpoints = section.find("endpoints");
  if (endpoints == section.end() || !endpoints->is_array()) return refusal("\"endpoints\" is not a list");
  for (const nlohmann::json& endpoint : *endpoints) {
    if (!endpoint.is_string()) return refusal("an endpoint is not text");
    const auto& address = endpoint.get_ref<const std::string&>();
    // `dump` quotes the endpoint's JSON text in the message.
    if (!is_https_address(address)) return refusal("the endpoint " + endpoint.dump() + " does not use https");
    settings.endpoints.push_back(address);
  }

  const auto pubkey = section.find("pubkey");
  if (pubkey == section.end() || !pubkey->is_string()) return refusal("\"pubkey\" is not text");
  settings.pubkey = pubkey->get<std::string>();

  if (const auto windows = section.find("windows"); windows != section.end()) {
    const auto mode = windows->is_object() ? windows->find("installMode") : windows->end();
    if (!windows->is_object() || (mode != windows->end() && !mode->is_string())) {
      return refusal("\"windows\" is not an object with a text \"installMode\"");
    }
    // When "windows" or its "installMode" is absent, the install mode keeps its default.
    if (mode != windows->end()) settings.windows_install_mode = mode->get<std::string>();
  }
  return settings;
}

}  // namespace qiv::framework
