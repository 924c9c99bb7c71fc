// One whole page load through the file host (page, script, style sheet: decoding, sniffing,
// headers, policy), beside its floor: Brotli's one-shot decode of the same three streams into
// buffers of the right size. Target: the file host within 1.3x of the floor.

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <memory>
#include <string>
#include <vector>

#include "context/asset_provider.hpp"
#include "context/packed_asset_table.hpp"
#include "framework/serving/file_host.hpp"

namespace {

// The keys the floor decodes, one per request below; the root request "/" appears here as
// "/index.html".
constexpr const char* page_load[] = {"/index.html", "/script.js", "/style.css"};

// A fixed policy text, so the host's header work on every response is part of what is timed.
constexpr const char* policy =
    "default-src 'self'; style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
    "font-src 'self' https://fonts.gstatic.com; img-src 'self' data:; "
    "connect-src 'self' https://git.quillbarrow.com";

void FileHostPageLoad(benchmark::State& state) {
  const qiv::context::AssetProvider assets(qiv::context::packed_asset_table());
  // The callback fills every buffer it is given with the byte 7 and reports success, so whatever
  // the host draws from it is the same on every response.
  const qiv::framework::FileHost host(
      assets, {"qiv://localhost", "qiv://localhost", policy, true, {}},
      [](std::span<std::uint8_t> buffer) {
        std::fill(buffer.begin(), buffer.end(), 7);
        return true;
      });
  const qiv::platform::ResourceRequest requests[] = {
      {"GET", "qiv://localhost/", {{"Accept", "text/html"}}, {}},
      {"GET", "qiv://localhost/script.js", {{"Accept", "*/*"}}, {}},
      {"GET", "qiv://localhost/style.css", {{"Accept", "text/css"}}, {}},
  };
  // Summed over all iterations and all three bodies, then reported as throughput once the loop
  // ends.
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& request : requests) {
      auto answer = host.respond(request);
      bytes += answer.body.size();
      // Keeping the whole response observable stops the compiler from dropping the work that
      // builds it.
      benchmark::DoNotOptimize(answer);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BrotliOneShotFloor(benchmark::State& state) {
  const qiv::context::AssetProvider assets(qiv::context::packed_asset_table());
  // One compressed stream and the exact length it decodes to.
  struct Stream {
    std::span<const std::uint8_t> bytes;
    std::size_t decoded;
  };
  std::vector<Stream> streams;
  // The decoded length comes from one full decode through the provider before timing starts, so
  // the timed loop can size its output buffer exactly; a key absent from the table adds no stream.
  for (const char* key : page_load) {
    for (const auto& entry : assets.iterate()) {
      if (entry.key == key) streams.push_back({entry.bytes, assets.get(key)->size()});
    }
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const Stream& stream : streams) {
      // A fresh buffer on every pass, because the host also allocates per request.
      std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[stream.decoded]);
      // The size is both in and out: the buffer's capacity going in, the bytes written coming
      // back.
      std::size_t size = stream.decoded;
      if (BrotliDecoderDecompress(stream.bytes.size(), stream.bytes.data(), &size, out.get()) !=
          BROTLI_DECODER_RESULT_SUCCESS) {
        // Ends this benchmark with an error instead of timing a stream that fails to decode.
        state.SkipWithError("stream does not decode");
        return;
      }
      bytes += size;
      benchmark::DoNotOptimize(out.get());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(BrotliOneShotFloor);
BENCHMARK(FileHostPageLoad);

}  // namespace

BENCHMARK_MAIN();
