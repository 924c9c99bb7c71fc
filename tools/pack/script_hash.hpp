#pragma once
// The policy source that admits a packed script: its SHA-256 in the "'sha256-<base64>'" form.

#include <span>
#include <string>
#include <cstdint>

namespace qiv::pack {

// Hashes the text with every CR LF turned into LF, the form the web engine hashes.
std::string script_hash_source(std::span<const std::uint8_t> script);

}  // namespace qiv::pack
