#pragma once
// The window-state component's work on one window: restoring it from a record, making a record
// from it, and refreshing a record from it. Each stops at the first query or command that fails.

#include <cstdint>
#include <optional>
#include <span>

#include "framework/components/window_restore_record.hpp"
#include "platform/window.hpp"

namespace qiv::framework {

// The windowing systems carry a window's size and position in signed 16-bit fields (X11's
// protocol, Win32's size and move messages); GDK warns about anything larger and X11 would wrap
// a position. A saved value beyond them is asked for at the nearest value they take, and a saved
// size also no larger than the monitors span together.
inline constexpr std::int32_t largest_window_coordinate = 32767;
inline constexpr std::int32_t smallest_window_coordinate = -32768;

// Whether a corner of the saved rectangle lies on the monitor: its left and top edges belong to
// it, its right and bottom edges do not. Sums are taken wide, so no record can overflow them.
bool rectangle_touches(const WindowRestoreRecord& record, const platform::Monitor& monitor);

// Decorations, position, size, maximised, full screen, then show and focus; each by its bit.
// The size is asked for within the limits above.
std::optional<platform::Error> restore_window(const WindowRestoreRecord& record, platform::Window& window,
                                              std::uint32_t mask);

// The default record, with what the mask names taken from the live window. `recorded` holds what
// was read before a failure.
std::optional<platform::Error> record_window(platform::Window& window, std::uint32_t mask,
                                             WindowRestoreRecord& recorded);

// Refreshes the record in place; a failure leaves the fields set before it changed.
std::optional<platform::Error> capture_window(WindowRestoreRecord& record, platform::Window& window,
                                              std::uint32_t mask);

}  // namespace qiv::framework
