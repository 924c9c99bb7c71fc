// The window-state file's reader under fuzzing: any bytes are accepted whole or refused whole,
// never crash it, and a table it accepts is written and read back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/components/window_state_reader.hpp"
#include "framework/components/window_state_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto table = qiv::framework::read_window_state(text);
  if (!table) return 0;
  const auto again = qiv::framework::read_window_state(qiv::framework::window_state_text(*table));
  if (!again || *again != *table) std::abort();
  return 0;
}
