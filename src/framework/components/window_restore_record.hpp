#pragma once
// What the window-state component keeps of each window, and the mask of what it stores and restores.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace qiv::framework {

// Sizes are of the content area, positions of the whole window with its frame; physical pixels.
// The members are in the order the file writes them.
struct WindowRestoreRecord {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // "x" before the most recent move
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const WindowRestoreRecord&) const = default;
};

// A record equal to this one counts as no record.
inline constexpr WindowRestoreRecord default_restore_record{};

// Window label to record; the file does not fix the order.
using WindowRestoreStore = std::unordered_map<std::string, WindowRestoreRecord>;

enum RestoreFlag : std::uint32_t {
  restore_size = 1,
  restore_position = 2,
  restore_maximized = 4,
  restore_visible = 8,
  restore_decorations = 16,
  restore_fullscreen = 32,
};

inline constexpr std::uint32_t all_restore_flags = 63;

inline constexpr const char* window_state_file_name = ".window-state.json";

}  // namespace qiv::framework
