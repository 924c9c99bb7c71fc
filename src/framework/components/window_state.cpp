/*
 * Keeps one WindowRestoreRecord per window label in table_. The table is loaded at setup from
 * roaming folder/identifier/.window-state.json and written back on exit or on save_window_state.
 * window_ready applies a window's stored record, or records it fresh, and only then follows its
 * resize, move and close events, which keep that record current. table_lock_ guards table_, and
 * restore_marker_ is taken during a restore so the changes it causes are not recorded. setup must
 * come first, because before it file() finds no path.
 */
#include "framework/components/window_state.hpp"

#include "framework/components/window_restore.hpp"
#include "framework/components/window_state_reader.hpp"
#include "framework/components/window_state_writer.hpp"

namespace qiv::framework {
namespace {

// The "flags" argument: absent or null means the component's mask.
std::variant<std::uint32_t, CommandFailure> flags_of(const nlohmann::json& arguments, std::string_view command) {
  if (!arguments.is_object()) return all_restore_flags;
  const auto flags = arguments.find("flags");
  if (flags == arguments.end() || flags->is_null()) return all_restore_flags;
  // Only non-negative whole numbers pass. -1, 2.0 and "5" get the type message, 64 gets the bits
  // message, and 5 gives size plus maximised.
  if (!flags->is_number_unsigned() && !(flags->is_number_integer() && flags->get<std::int64_t>() >= 0)) {
    return CommandFailure{"invalid args `flags` for command `" + std::string(command) +
                          "`: expected a whole number from 0 to 63"};
  }
  const auto bits = flags->get<std::uint64_t>();
  if (bits > all_restore_flags) return CommandFailure{"Invalid state flags bits: " + std::to_string(bits)};
  return static_cast<std::uint32_t>(bits);
}

// Success answers JSON null; a failure carries only the platform error's message.
CommandAnswer answer(const std::optional<platform::Error>& error) {
  if (error) return CommandFailure{error->message};
  return nlohmann::json(nullptr);
}

}  // namespace

std::optional<std::string> WindowState::setup(const ComponentSetup& setup) {
  platform_ = &setup.platform;
  identifier_ = std::string(setup.identifier);
  // Anything refused, or no file at all: start empty and say nothing; the next exit rewrites it.
  if (auto path = file()) {
    if (auto read = read_window_state_file(*path)) table_ = std::move(*read);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> WindowState::file() const {
  if (!platform_) return std::nullopt;
  // With no roaming folder, or an empty one, there is no path: setup reads nothing and save
  // reports an error.
  auto roaming = platform_->roaming_data_folder();
  if (!roaming || roaming->empty()) return std::nullopt;
  return *roaming / identifier_ / window_state_file_name;
}

void WindowState::window_ready(std::string_view label, platform::Window& window) {
  const std::string name(label);
  windows_[name] = &window;
  // The label joins followed_ only after this, so window_event ignores the resizes and moves the
  // restore causes.
  restore(name, window, all_restore_flags);  // failures only end the restore early
  {
    std::lock_guard lock(table_lock_);
    // Adds a default record only when neither a stored record nor one just recorded exists.
    table_.try_emplace(name, default_restore_record);
  }
  followed_[name] = all_restore_flags;
}

std::optional<platform::Error> WindowState::restore(const std::string& label, platform::Window& window,
                                                    std::uint32_t mask) {
  // While the marker is taken, resized and moved drop their events.
  restore_marker_.take();
  std::optional<platform::Error> error;
  {
    std::lock_guard lock(table_lock_);
    const auto found = table_.find(label);
    // A missing or default record counts as none. The live window is read into a new record
    // instead, then shown and focused if the visible bit is set.
    if (found != table_.end() && found->second != default_restore_record) {
      error = restore_window(found->second, window, mask);
    } else {
      WindowRestoreRecord recorded;
      error = record_window(window, mask, recorded);
      if (!error) {
        table_.insert_or_assign(label, recorded);
        if (mask & restore_visible) {
          window.show(false);
          error = window.focus();
        }
      }
    }
  }
  restore_marker_.release();
  return error;
}

// Any event that is neither a resize nor a move is handled as a close request.
void WindowState::window_event(std::string_view label, const WindowEvent& event) {
  const auto followed = followed_.find(label);
  if (followed == followed_.end()) return;
  const std::string& name = followed->first;
  const std::uint32_t mask = followed->second;
  if (const auto* resize = std::get_if<WindowResized>(&event)) return resized(name, resize->inner_size, mask);
  if (const auto* move = std::get_if<WindowMoved>(&event)) return moved(name, move->outer_position, mask);
  close_requested(name, mask);
}

void WindowState::resized(const std::string& label, platform::PhysicalSize size, std::uint32_t mask) {
  // Sizes of a maximised or minimised window are skipped, so the record keeps the normal size to
  // come back to.
  if (!(mask & restore_size) || !restore_marker_.free()) return;
  const auto window = windows_.find(label);
  if (window == windows_.end()) return;
  auto maximized = window->second->is_maximized();
  auto minimized = window->second->is_minimized();
  // A failed query counts as "no".
  if ((maximized && maximized.value()) || (minimized && minimized.value())) return;
  std::lock_guard lock(table_lock_);
  const auto record = table_.find(label);
  if (record == table_.end()) return;
  record->second.width = size.width;
  record->second.height = size.height;
}

void WindowState::moved(const std::string& label, platform::PhysicalPosition position, std::uint32_t mask) {
  if (!(mask & restore_position) || !restore_marker_.free()) return;
  const auto window = windows_.find(label);
  if (window == windows_.end()) return;
  // A maximised window's move is kept: it puts the place before the maximising into prev_x/prev_y.
  auto minimized = window->second->is_minimized();
  if (minimized && minimized.value()) return;
  std::lock_guard lock(table_lock_);
  const auto record = table_.find(label);
  if (record == table_.end()) return;
  // Example: a window at (100,100) maximised to (0,0) leaves prev at (100,100) and x, y at (0,0).
  // restore_window then places it at (100,100) before maximising.
  record->second.prev_x = record->second.x;
  record->second.prev_y = record->second.y;
  record->second.x = position.x;
  record->second.y = position.y;
}

void WindowState::close_requested(const std::string& label, std::uint32_t mask) {
  const auto window = windows_.find(label);
  if (window == windows_.end()) return;
  std::lock_guard lock(table_lock_);
  const auto record = table_.find(label);
  // The capture's error is dropped; the fields refreshed before it stay.
  if (record != table_.end()) capture_window(record->second, *window->second, mask);
}

void WindowState::window_destroyed(std::string_view label) {
  // Only the window pointer goes. The record stays in table_ and is still written, and later
  // events for the label find no window and do nothing.
  if (const auto window = windows_.find(label); window != windows_.end()) windows_.erase(window);
}

void WindowState::exit() { save(all_restore_flags); }  // silent: nothing is shown or logged

// A capture failure returns before anything is written; records of closed windows are written as
// they last stood.
std::optional<platform::Error> WindowState::save(std::uint32_t mask) {
  const auto path = file();
  if (!path) return platform::Error{"the roaming application-data folder cannot be found"};
  std::lock_guard lock(table_lock_);
  for (auto& [label, record] : table_) {
    const auto window = windows_.find(label);
    if (window == windows_.end()) continue;
    if (auto error = capture_window(record, *window->second, mask)) return error;
  }
  return write_window_state_file(*path, window_state_text(table_));
}

WindowRestoreStore WindowState::table() {
  std::lock_guard lock(table_lock_);
  // The copy is taken under the lock.
  return table_;
}

bool WindowState::offers(std::string_view command) const {
  return command == "save_window_state" || command == "restore_state" || command == "filename";
}

CommandAnswer WindowState::command(std::string_view command, const nlohmann::json& arguments,
                                   const CommandCaller&) {
  // Flags are checked before the label, so save_window_state never needs one.
  if (command == "filename") return nlohmann::json(window_state_file_name);
  const auto flags = flags_of(arguments, command);
  if (const auto* failure = std::get_if<CommandFailure>(&flags)) return *failure;
  const std::uint32_t mask = std::get<std::uint32_t>(flags);
  if (command == "save_window_state") return answer(save(mask));

  // Any command reaching here is handled as restore_state.
  const auto label = arguments.is_object() ? arguments.find("label") : arguments.end();
  if (!arguments.is_object() || label == arguments.end() || !label->is_string()) {
    return CommandFailure{"invalid args `label` for command `restore_state`: expected a window label"};
  }
  const std::string name = label->get<std::string>();
  const auto window = windows_.find(name);
  if (window == windows_.end()) return CommandFailure{"Couldn't find window with label: " + name};
  return answer(restore(name, *window->second, mask));
}

}  // namespace qiv::framework
