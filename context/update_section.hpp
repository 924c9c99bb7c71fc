#pragma once
// The updater's settings, the member "updater" of the configuration's `plugins`.

#include <string_view>

#include <nlohmann/json.hpp>

namespace qiv::context {

// Where the release-hosting site keeps the manifest of the latest release.
inline constexpr std::string_view update_manifest_path = "/QuillBarrow/QIV/releases/latest/download/latest.json";

// `release_origin` is the https origin of the release-hosting site; `pubkey` the minisign public
// key in its text form, as one line of Base64.
nlohmann::json make_update_section(std::string_view release_origin, std::string_view pubkey);

}  // namespace qiv::context
