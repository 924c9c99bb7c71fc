#pragma once
// How a download from the page is saved: the save dialog opens on the user's downloads folder
// (the home folder when there is none) with the page's suggested name, and a failed write is
// told in an error dialog. The page's file picker opens on the same folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/download.hpp"
#include "platform/error_dialog.hpp"
#include "platform/platform.hpp"

namespace qiv::framework {

// The downloads folder, else the home folder; empty when neither is known.
std::filesystem::path files_folder(const std::optional<std::filesystem::path>& downloads_folder,
                                   const std::optional<std::filesystem::path>& home_folder);

platform::SaveProposal save_proposal(std::string_view suggested_name,
                                     const std::optional<std::filesystem::path>& downloads_folder,
                                     const std::optional<std::filesystem::path>& home_folder);

platform::ErrorDialog download_failed_dialog(const platform::DownloadFailure& failure);

// Both ask the platform for its folders each time, so a folder made meanwhile is found.
platform::DownloadHandler download_handler(platform::Platform& platform);
std::function<std::filesystem::path()> picker_folder(platform::Platform& platform);

}  // namespace qiv::framework
