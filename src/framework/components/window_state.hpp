#pragma once
// The window-state component: keeps each window's size, position and flags across runs, in the
// file ".window-state.json" of the application's roaming folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "framework/component.hpp"
#include "framework/components/restore_marker.hpp"
#include "framework/components/window_restore_record.hpp"

namespace qiv::framework {

class WindowState final : public Component {
 public:
  std::string_view name() const override { return "window-state"; }
  std::optional<std::string> setup(const ComponentSetup& setup) override;
  void window_ready(std::string_view label, platform::Window& window) override;
  void window_event(std::string_view label, const WindowEvent& event) override;
  void window_destroyed(std::string_view label) override;
  void exit() override;

  bool offers(std::string_view command) const override;
  CommandAnswer command(std::string_view command, const nlohmann::json& arguments,
                        const CommandCaller& caller) override;

  // Restores the window of that label from its record, or records it when it has none.
  std::optional<platform::Error> restore(const std::string& label, platform::Window& window, std::uint32_t mask);
  // Captures the open windows and writes the whole table.
  std::optional<platform::Error> save(std::uint32_t mask);

  // A copy, taken under the lock.
  WindowRestoreStore table();

 private:
  std::optional<std::filesystem::path> file() const;
  void resized(const std::string& label, platform::PhysicalSize size, std::uint32_t mask);
  void moved(const std::string& label, platform::PhysicalPosition position, std::uint32_t mask);
  void close_requested(const std::string& label, std::uint32_t mask);

  platform::Platform* platform_ = nullptr;
  std::string identifier_;
  RestoreMarker restore_marker_;  // always taken before the table lock
  std::mutex table_lock_;
  WindowRestoreStore table_;
  std::map<std::string, platform::Window*, std::less<>> windows_;   // open windows
  std::map<std::string, std::uint32_t, std::less<>> followed_;      // label to its handler's mask
};

}  // namespace qiv::framework
