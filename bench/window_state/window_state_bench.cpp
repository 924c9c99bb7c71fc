// Reading a window-state file of 1,000 records with the strict reader, beside a plain
// nlohmann::json::parse of the same text (the floor; target: within 1.5 times it).

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "framework/components/window_state_reader.hpp"
#include "framework/components/window_state_writer.hpp"

namespace {

// Built on the first call and shared by both benchmarks, so each times the same text. The values
// change with i (the first runs 800 to 1799, and the flags cycle with i mod 2 and i mod 3), so no
// two records are the same.
const std::string& thousand_records() {
  static const std::string text = [] {
    qiv::framework::WindowRestoreStore table;
    for (int i = 0; i < 1000; ++i) {
      table["window-" + std::to_string(i)] = {static_cast<std::uint32_t>(800 + i), 600, -i * 7, i * 3, i, -i,
                                              i % 2 == 0, true, i % 3 != 0, false};
    }
    return qiv::framework::window_state_text(table);
  }();
  return text;
}

void nlohmann_parse_floor(benchmark::State& state) {
  const std::string& text = thousand_records();
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  // Throughput is the bytes of one parse times the number of iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void strict_reader(benchmark::State& state) {
  const std::string& text = thousand_records();
  for (auto _ : state) {
    auto table = qiv::framework::read_window_state(text);
    // A refused file or a lost record marks the run as failed, so a fast rejection is never
    // reported as a fast read.
    if (!table || table->size() != 1000) state.SkipWithError("the file was refused");
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(nlohmann_parse_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(strict_reader)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
