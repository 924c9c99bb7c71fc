/*
 * Builds the save flow for page downloads, its error dialog and the file picker's starting folder
 * from the platform's folder queries. files_folder takes the downloads folder when it exists as a
 * directory, else the home folder. save_proposal pairs that folder with a name cut down to its
 * last path component. download_handler and picker_folder wrap these in closures that capture the
 * platform by reference, so the platform must outlive them.
 */
#include "framework/window/download_rule.hpp"

#include <system_error>

namespace qiv::framework {
namespace {

bool is_folder(const std::optional<std::filesystem::path>& path) {
  std::error_code error;
  // The error_code overload keeps an unreadable path from throwing; it then counts as not a
  // folder.
  return path && !path->empty() && std::filesystem::is_directory(*path, error);
}

// Only a name: a suggestion that carries folders must not choose where the file goes.
std::string file_name_of(std::string_view suggested) {
  // Everything up to the last slash or backslash is dropped: "../x/report.pdf" gives "report.pdf".
  const std::size_t slash = suggested.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
  // An empty name, as after a trailing slash, or one that means the folder itself or its parent
  // becomes "download".
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

}  // namespace

std::filesystem::path files_folder(const std::optional<std::filesystem::path>& downloads_folder,
                                   const std::optional<std::filesystem::path>& home_folder) {
  // As xdg-user-dir does: the downloads folder, else the home folder.
  if (is_folder(downloads_folder)) return *downloads_folder;
  // The home folder is taken as given, without the existence check the downloads folder gets.
  if (home_folder) return *home_folder;
  return {};
}

platform::SaveProposal save_proposal(std::string_view suggested_name,
                                     const std::optional<std::filesystem::path>& downloads_folder,
                                     const std::optional<std::filesystem::path>& home_folder) {
  return {"Save File", files_folder(downloads_folder, home_folder), file_name_of(suggested_name)};
}

platform::ErrorDialog download_failed_dialog(const platform::DownloadFailure& failure) {
  // Two paragraphs, neither with a link: the destination path, then the platform's reason for the
  // failure.
  return {"Error",
          {{"The file could not be saved as " + failure.destination.string() + ".", std::nullopt},
           {failure.reason, std::nullopt}}};
}

platform::DownloadHandler download_handler(platform::Platform& platform) {
  return {
      [&platform](const std::string& suggested_name) {
        return save_proposal(suggested_name, platform.downloads_folder(), platform.home_folder());
      },
      [&platform](const platform::DownloadFailure& failure) {
        platform.show_error_dialog(download_failed_dialog(failure));
      },
  };
}

std::function<std::filesystem::path()> picker_folder(platform::Platform& platform) {
  return [&platform] { return files_folder(platform.downloads_folder(), platform.home_folder()); };
}

}  // namespace qiv::framework
