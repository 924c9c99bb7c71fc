#include "framework/components/window_state_writer.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace qiv::framework {
namespace {

std::string label_text(const std::string& label) {
  // Labels come from the configuration or a file read as UTF-8; replace rather than throw.
  return nlohmann::json(label).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* flag(bool value) { return value ? "true" : "false"; }

void append_record(std::string& text, const std::string& label, const WindowRestoreRecord& r) {
  text += "  " + label_text(label) + ": {\n";
  text += "    \"width\": " + std::to_string(r.width) + ",\n";
  text += "    \"height\": " + std::to_string(r.height) + ",\n";
  text += "    \"x\": " + std::to_string(r.x) + ",\n";
  text += "    \"y\": " + std::to_string(r.y) + ",\n";
  text += "    \"prev_x\": " + std::to_string(r.prev_x) + ",\n";
  text += "    \"prev_y\": " + std::to_string(r.prev_y) + ",\n";
  text += std::string("    \"maximized\": ") + flag(r.maximized) + ",\n";
  text += std::string("    \"visible\": ") + flag(r.visible) + ",\n";
  text += std::string("    \"decorated\": ") + flag(r.decorated) + ",\n";
  text += std::string("    \"fullscreen\": ") + flag(r.fullscreen) + "\n";
  text += "  }";
}

platform::Error system_error(const std::string& what) {
  return platform::Error{what + ": " + std::strerror(errno)};
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

std::string window_state_text(const WindowRestoreStore& table) {
  if (table.empty()) return "{}";
  std::string text = "{\n";
  bool first = true;
  for (const auto& [label, record] : table) {
    if (!first) text += ",\n";
    first = false;
    append_record(text, label, record);
  }
  text += "\n}";
  return text;
}

std::optional<platform::Error> write_window_state_file(const std::filesystem::path& file,
                                                       const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return platform::Error{"cannot create " + file.parent_path().string() + ": " + error.message()};

  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return system_error("cannot create a file beside " + file.string());
  // Flushed before the rename, so a crash leaves the old file or the whole new one.
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
    auto failure = system_error("cannot write " + file.string());
    ::unlink(temporary.c_str());
    return failure;
  }
  return std::nullopt;
}

}  // namespace qiv::framework
