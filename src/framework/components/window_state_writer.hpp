#pragma once
// The window-state file's text, and writing it so that a failure never leaves half a file.

#include <filesystem>
#include <optional>
#include <string>

#include "framework/components/window_restore_record.hpp"
#include "platform/result.hpp"

namespace qiv::framework {

// Two-space pretty-printed JSON with line feeds and no final line break; "{}" when empty.
std::string window_state_text(const WindowRestoreStore& table);

// Creates the folder and its missing parents, writes the text beside the file and renames it
// over the file, which keeps its mode. A symbolic link to a regular file stays: the file it
// points to is replaced so. On any failure the old file is left as it was. Temporary files left
// beside it by runs that died before their rename are removed, never one that another instance
// is writing, nor any file this writer did not name.
std::optional<platform::Error> write_window_state_file(const std::filesystem::path& file,
                                                       const std::string& text);

}  // namespace qiv::framework
