#pragma once
// Reads the packed front-end files: decoded on each request, nothing cached.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/asset_table.hpp"

namespace qiv::context {

class AssetProvider {
 public:
  explicit AssetProvider(AssetTable table) : table_(table) {}

  // Given the running application; the packed table needs nothing at set-up.
  void setup() const {}

  // The decoded bytes of the file with exactly this key; none when absent or undecodable.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // Every (key, Brotli stream) pair in table order; the pairs borrow from the table.
  std::span<const AssetEntry> iterate() const { return table_.files; }

  // The hash entries that apply to one HTML page: the global list, then the page's own.
  std::vector<PolicyHash> policy_hashes(std::string_view page_key) const;

  const AssetTable& table() const { return table_; }

 private:
  AssetTable table_;
};

}  // namespace qiv::context
