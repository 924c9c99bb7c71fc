#pragma once
// The strict reader of the window-state file: the whole table, or nothing when anything in the
// file is refused.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "framework/components/window_restore_record.hpp"

namespace qiv::framework {

// The file is read through a buffer of this size, so its length does not bound memory.
inline constexpr std::size_t window_state_buffer_size = 8 * 1024;

// Fills up to `size` bytes; 0 at the end, a negative value when the source failed.
using ByteSource = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

std::optional<WindowRestoreStore> read_window_state(const ByteSource& source);
std::optional<WindowRestoreStore> read_window_state(std::string_view text);
// A file longer than this is refused unread to its end: the parser keeps a whole text in memory,
// and a table of thousands of records is still far below it.
inline constexpr std::size_t largest_window_state_file = 16 * 1024 * 1024;

// None also when the file cannot be opened, is not a regular file (a named pipe, a device, a
// folder) or is longer than the limit above.
std::optional<WindowRestoreStore> read_window_state_file(const std::filesystem::path& file);

}  // namespace qiv::framework
