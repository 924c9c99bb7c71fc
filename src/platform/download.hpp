#pragma once
// A file that the page hands to the web view as a download, and how the shell saves it.

#include <filesystem>
#include <functional>
#include <string>

namespace qiv::platform {

// Where the save dialog opens and the name it proposes there.
struct SaveProposal {
  std::string title;
  std::filesystem::path folder;
  std::string file_name;
};

struct DownloadFailure {
  std::filesystem::path destination;  // the file the user chose
  std::string reason;
};

// The backend asks the user where to save each download, in a save dialog that asks before it
// replaces a file; a cancelled dialog saves nothing.
struct DownloadHandler {
  // Called with the name the page suggests, before the dialog opens.
  std::function<SaveProposal(const std::string& suggested_name)> propose;
  // Called when the chosen file could not be written; not when the user cancelled.
  std::function<void(const DownloadFailure&)> failed;
};

}  // namespace qiv::platform
