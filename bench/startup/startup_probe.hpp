#pragma once
// The start-up benchmark's probe in the served page: probe.js first, then the seed script the
// benchmark may hand over in the file named by QIV_BENCH_SEED (read once; this variable exists
// only in the benchmark's builds). Without one the seed script is empty.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "probe_script.hpp"
#include "tests/support/page_probe.hpp"

namespace qiv::bench {

inline const std::string& seed_script() {
  static const std::string text = [] {
    const char* file = std::getenv("QIV_BENCH_SEED");
    if (!file) return std::string();
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return text;
}

inline probe::PageProbe startup_probe() {
  return {"<script src=\"/__probe.js\"></script><script src=\"/__seed.js\"></script>",
          {{"/__probe.js", probe_script}, {"/__seed.js", seed_script()}}};
}

}  // namespace qiv::bench
