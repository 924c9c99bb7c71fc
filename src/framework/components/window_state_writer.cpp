#include "framework/components/window_state_writer.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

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

// Instances of the application may write the same file at once. Each holds a shared lock on
// the file's folder for as long as its temporary file exists. A writer that gets the lock
// exclusively therefore knows that every temporary file there belongs to a run that died
// between writing and renaming (the kernel drops a dead process's locks), and removes them.
// Without the lock (it cannot be opened or taken) leftovers are kept: better a stray file than
// another instance's write lost.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool try_exclusive() { return fd_ >= 0 && lock(LOCK_EX | LOCK_NB); }
  // Waits only while another writer removes leftovers, which never waits on anything itself.
  void shared() {
    if (fd_ >= 0) lock(LOCK_SH);
  }

 private:
  bool lock(int operation) {
    for (;;) {
      if (::flock(fd_, operation) == 0) return true;
      if (errno != EINTR) return false;
    }
  }
  int fd_;
};

// What this program's temporary files are called: the file's name, a marker no user would pick,
// and mkostemp's six letters or digits. Only names of this form are ever removed, so a user's
// ".window-state.json.backup" beside the file is left alone.
constexpr std::string_view temporary_marker = ".qiv-tmp-";
constexpr std::string_view temporary_random = "XXXXXX";

bool is_temporary_of(const std::string& name, const std::string& file_name) {
  const std::string prefix = file_name + std::string(temporary_marker);
  if (name.size() != prefix.size() + temporary_random.size() || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

void remove_leftover_temporaries(const std::filesystem::path& file) {
  std::error_code error;
  const std::string file_name = file.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
    if (!is_temporary_of(entry.path().filename().string(), file_name)) continue;
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(entry.path().c_str());
  }
}

// What a write replaces: the file at the name, or, where the name is a symbolic link to a
// regular file (as dotfile managers keep them), the link's final target, so that the link
// stays and the file it points to takes the new text. The mode is that of the regular file
// replaced; nothing (a new file, or another kind of entry at the name) leaves mkostemp's 0600.
struct Replaced {
  std::filesystem::path file;
  std::optional<mode_t> mode;
};

Replaced replaced_by_write(const std::filesystem::path& file) {
  struct stat entry {};
  struct stat target {};
  if (::lstat(file.c_str(), &entry) != 0) return {file, std::nullopt};
  if (S_ISREG(entry.st_mode)) return {file, entry.st_mode & 07777};
  if (!S_ISLNK(entry.st_mode) || ::stat(file.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) {
    return {file, std::nullopt};
  }
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(file, error);
  if (error) return {file, std::nullopt};
  return {std::move(resolved), target.st_mode & 07777};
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

  const Replaced replaced = replaced_by_write(file);
  FolderLock folder(replaced.file.parent_path());
  if (folder.try_exclusive()) remove_leftover_temporaries(replaced.file);
  folder.shared();

  // Whatever else stands at the name, the rename below replaces it: a named pipe or a device
  // left there becomes the regular file that the next start reads. Nothing is ever opened at the
  // name itself, so a pipe cannot block the write. A folder there makes the rename fail.
  std::string temporary = replaced.file.string() + std::string(temporary_marker) + std::string(temporary_random);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return system_error("cannot create a file beside " + replaced.file.string());
  // Flushed before the rename, so a crash leaves the old file or the whole new one.
  const bool written = write_all(fd, text) && (!replaced.mode || ::fchmod(fd, *replaced.mode) == 0) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), replaced.file.c_str()) != 0) {
    auto failure = system_error("cannot write " + file.string());
    ::unlink(temporary.c_str());
    return failure;
  }
  return std::nullopt;
}

}  // namespace qiv::framework
