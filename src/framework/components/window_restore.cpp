/*
 * Carries state between a WindowRestoreRecord and a live platform::Window under a mask of
 * RestoreFlag bits. restore_window applies a record, clamping positions to the 16-bit range and
 * the size to the monitors' span, record_window builds a fresh record, and capture_window
 * overwrites fields of an existing one. Each step runs only when its bit is set.
 */
#include "framework/components/window_restore.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace qiv::framework {
namespace {

// Flags are single bits, so this tests the one option named.
bool has(std::uint32_t mask, RestoreFlag flag) { return (mask & flag) != 0; }

// Reads a query into `into`; the error when it failed.
template <class T>
std::optional<platform::Error> read(platform::Result<T> answer, T& into) {
  // On failure `into` keeps its old value, so capture_window leaves a field untouched when its
  // query fails.
  if (!answer) return answer.error();
  into = answer.value();
  return std::nullopt;
}

// Half-open test: a point on the monitor's left or top edge counts, one at left + width or top +
// height does not.
bool on_monitor(std::int64_t cx, std::int64_t cy, const platform::Monitor& monitor) {
  const std::int64_t left = monitor.position.x;
  const std::int64_t top = monitor.position.y;
  return left <= cx && cx < left + monitor.size.width && top <= cy && cy < top + monitor.size.height;
}

// The largest content area worth asking for: no more than the windowing system takes, nor than
// all monitors together span. A larger one cannot be seen whole anyway, and the web view
// cannot allocate a drawing surface of the windowing system's whole 16-bit square: its page then
// stays blank, without a word on stderr. Without monitors (the query failed or found none) only
// the windowing system's limit holds.
platform::PhysicalSize largest_window_size(platform::Window& window) {
  // Starts at the 16-bit limit and shrinks it to the bounding box of all monitors, gaps between
  // them included. Example: 1920x1080 at (0,0) and 2560x1440 at (1920,0) give left 0, right 4480,
  // top 0 and bottom 1440, so 4480x1440.
  std::int64_t width = largest_window_coordinate;
  std::int64_t height = largest_window_coordinate;
  const auto monitors = window.monitors();
  if (monitors && !monitors.value().empty()) {
    constexpr std::int64_t none = std::numeric_limits<std::int64_t>::max();
    std::int64_t left = none, top = none, right = -none, bottom = -none;
    for (const platform::Monitor& monitor : monitors.value()) {
      left = std::min<std::int64_t>(left, monitor.position.x);
      top = std::min<std::int64_t>(top, monitor.position.y);
      right = std::max<std::int64_t>(right, monitor.position.x + std::int64_t{monitor.size.width});
      bottom = std::max<std::int64_t>(bottom, monitor.position.y + std::int64_t{monitor.size.height});
    }
    width = std::min(width, right - left);
    height = std::min(height, bottom - top);
  }
  return {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// Example: 40000 becomes 32767, and -50000 becomes -32768.
std::int32_t window_coordinate(std::int32_t at) {
  return std::clamp(at, smallest_window_coordinate, largest_window_coordinate);
}

}  // namespace

// The right and bottom corners are left + width and top + height, one past the last pixel.
// Example: x 1900, y 0, width 100 touches a 1920-wide monitor at (0,0) through its top-left
// corner, though most of it lies beyond.
bool rectangle_touches(const WindowRestoreRecord& record, const platform::Monitor& monitor) {
  const std::int64_t left = record.x;
  const std::int64_t top = record.y;
  const std::int64_t right = left + record.width;
  const std::int64_t bottom = top + record.height;
  return on_monitor(left, top, monitor) || on_monitor(right, top, monitor) || on_monitor(left, bottom, monitor) ||
         on_monitor(right, bottom, monitor);
}

std::optional<platform::Error> restore_window(const WindowRestoreRecord& record, platform::Window& window,
                                              std::uint32_t mask) {
  if (has(mask, restore_decorations)) {
    if (auto error = window.set_decorations(record.decorated)) return error;
  }
  if (has(mask, restore_position)) {
    auto monitors = window.monitors();
    if (!monitors) return monitors.error();
    // A maximised window is placed where it was before the maximising, so un-maximising it
    // brings it back there.
    const platform::PhysicalPosition place =
        record.maximized ? platform::PhysicalPosition{window_coordinate(record.prev_x), window_coordinate(record.prev_y)}
                         : platform::PhysicalPosition{window_coordinate(record.x), window_coordinate(record.y)};
    // The place is set only when a corner of the saved rectangle, taken at x and y even for a
    // maximised record, lies on a current monitor. A record off every monitor leaves the window
    // where the system put it.
    for (const platform::Monitor& monitor : monitors.value()) {
      if (!rectangle_touches(record, monitor)) continue;
      if (auto error = window.set_outer_position(place)) return error;
    }
  }
  if (has(mask, restore_size)) {
    // Each side is capped on its own: a saved 5000x1200 on the 4480x1440 span above is asked for
    // as 4480x1200.
    const platform::PhysicalSize largest = largest_window_size(window);
    if (auto error = window.set_inner_size({std::min(record.width, largest.width), std::min(record.height, largest.height)})) {
      return error;
    }
  }
  // Maximising only: a record with maximized false does not un-maximise the window.
  if (has(mask, restore_maximized) && record.maximized) {
    if (auto error = window.maximize()) return error;
  }
  if (has(mask, restore_fullscreen)) {
    if (auto error = window.set_fullscreen(record.fullscreen)) return error;
  }
  // A false visible does not hide the window; only the focus's failure is returned.
  if (has(mask, restore_visible) && record.visible) {
    window.show(false);
    if (auto error = window.focus()) return error;
  }
  return std::nullopt;
}

std::optional<platform::Error> record_window(platform::Window& window, std::uint32_t mask,
                                             WindowRestoreRecord& recorded) {
  // Fields the mask leaves out keep the defaults: visible and decorated true, sizes and positions
  // zero.
  recorded = default_restore_record;
  if (has(mask, restore_size)) {
    platform::PhysicalSize size;
    if (auto error = read(window.inner_size(), size)) return error;
    recorded.width = size.width;
    recorded.height = size.height;
  }
  if (has(mask, restore_position)) {
    platform::PhysicalPosition position;
    if (auto error = read(window.outer_position(), position)) return error;
    recorded.x = position.x;
    recorded.y = position.y;
  }
  if (has(mask, restore_maximized)) {
    if (auto error = read(window.is_maximized(), recorded.maximized)) return error;
  }
  if (has(mask, restore_visible)) {
    if (auto error = read(window.is_visible(), recorded.visible)) return error;
  }
  if (has(mask, restore_decorations)) {
    if (auto error = read(window.is_decorated(), recorded.decorated)) return error;
  }
  if (has(mask, restore_fullscreen)) {
    if (auto error = read(window.is_fullscreen(), recorded.fullscreen)) return error;
  }
  return std::nullopt;
}

std::optional<platform::Error> capture_window(WindowRestoreRecord& record, platform::Window& window,
                                              std::uint32_t mask) {
  // The maximised state is needed for the size and position bits too, to decide whether the
  // geometry may be taken; the minimised state is needed only for those.
  const bool placed = has(mask, restore_position) || has(mask, restore_size);
  bool maximized = false;
  bool minimized = false;
  if (placed || has(mask, restore_maximized)) {
    if (auto error = read(window.is_maximized(), maximized)) return error;
  }
  if (placed) {
    if (auto error = read(window.is_minimized(), minimized)) return error;
  }
  // Written only under its own bit: a mask of restore_size alone reads it but leaves
  // record.maximized as it was.
  if (has(mask, restore_maximized)) record.maximized = maximized;
  if (has(mask, restore_fullscreen)) {
    if (auto error = read(window.is_fullscreen(), record.fullscreen)) return error;
  }
  if (has(mask, restore_decorations)) {
    if (auto error = read(window.is_decorated(), record.decorated)) return error;
  }
  if (has(mask, restore_visible)) {
    if (auto error = read(window.is_visible(), record.visible)) return error;
  }
  // The place of a minimised or maximised window is not the one to come back to.
  if (minimized || maximized) return std::nullopt;
  if (has(mask, restore_size)) {
    platform::PhysicalSize size;
    if (auto error = read(window.inner_size(), size)) return error;
    // A zero-sized answer is ignored, and the last good size is kept.
    if (size.width > 0 && size.height > 0) {
      record.width = size.width;
      record.height = size.height;
    }
  }
  if (has(mask, restore_position)) {
    platform::PhysicalPosition position;
    if (auto error = read(window.outer_position(), position)) return error;
    record.x = position.x;
    record.y = position.y;
  }
  return std::nullopt;
}

}  // namespace qiv::framework
