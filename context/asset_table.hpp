#pragma once
// The packed front-end files: produced at build time by tools/pack from web/, read-only at run time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qiv::context {

enum class HashKind { script, style };

// One entry of the content-security policy's hash list: "'sha256-<base64>'".
struct PolicyHash {
  HashKind kind;
  std::string_view source;
};

// One packed file: its key ("/" + path below web/) and its Brotli stream. The packer also
// records the decoded length, so that decoding can size its buffer once; 0 means unknown.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> bytes;
  std::size_t decoded_size = 0;
};

// The hash entries that apply to one HTML page only.
struct PageHashes {
  std::string_view page;
  std::span<const PolicyHash> hashes;
};

struct AssetTable {
  std::span<const AssetEntry> files;          // in table order
  std::span<const PolicyHash> global_hashes;  // apply to every page
  std::span<const PageHashes> page_hashes;    // per HTML page
};

}  // namespace qiv::context
