/*
 * Drops the CR of each CR LF pair, hashes the result with SHA-256, and base64-encodes the digest
 * into the quoted 'sha256-' policy source.
 */
#include "tools/pack/script_hash.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <vector>

namespace qiv::pack {

std::string script_hash_source(std::span<const std::uint8_t> script) {
  std::vector<std::uint8_t> text;
  text.reserve(script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    // A lone CR is kept, so "a\r\r\nb" becomes "a\r\nb": only the CR just before LF is dropped.
    if (script[i] == '\r' && i + 1 < script.size() && script[i + 1] == '\n') continue;
    text.push_back(script[i]);
  }

  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(text.data(), text.size(), digest);

  // Standard alphabet with padding; 32 bytes give 44 characters plus the terminator.
  unsigned char base64[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64), length) + "'";
}

}  // namespace qiv::pack
