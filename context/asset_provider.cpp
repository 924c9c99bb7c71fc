#include "context/asset_provider.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace qiv::context {

namespace {

// Fixed piece size for both the compressed input and the decoded output.
constexpr std::size_t kPiece = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream,
                                                std::size_t decoded_size) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  // Decoded straight into the buffer's tail, one block at a time: no copy through a side piece.
  // The buffer starts at the decoded length the packer recorded (else the stored length) plus
  // one piece, so a correct record never regrows; it doubles when a block no longer fits.
  // Sizing it once also keeps the heap from growing and shrinking on every request.
  std::vector<std::uint8_t> out(std::max(stream.size(), decoded_size) + kPiece);
  std::size_t used = 0;
  std::size_t offset = 0;

  for (;;) {
    const std::size_t chunk = std::min(kPiece, stream.size() - offset);
    const std::uint8_t* next_in = stream.data() + offset;
    std::size_t avail_in = chunk;
    BrotliDecoderResult result;
    do {
      if (out.size() - used < kPiece) out.resize(std::max(2 * out.size(), used + kPiece));
      std::uint8_t* next_out = out.data() + used;
      std::size_t avail_out = kPiece;
      result = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                             &next_out, nullptr);
      used = static_cast<std::size_t>(next_out - out.data());
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    offset += chunk - avail_in;

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not one clean stream.
        if (offset != stream.size()) return std::nullopt;
        out.resize(used);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (offset == stream.size()) return std::nullopt;  // ends early
        break;
      default:
        return std::nullopt;  // corrupt
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetProvider::get(std::string_view key) const {
  for (const AssetEntry& entry : table_.files) {
    if (entry.key.size() == key.size() && entry.key == key) return decode(entry.bytes, entry.decoded_size);
  }
  return std::nullopt;
}

std::vector<PolicyHash> AssetProvider::policy_hashes(std::string_view page_key) const {
  std::vector<PolicyHash> hashes(table_.global_hashes.begin(), table_.global_hashes.end());
  for (const PageHashes& page : table_.page_hashes) {
    if (page.page == page_key) {
      hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
      break;
    }
  }
  return hashes;
}

}  // namespace qiv::context
