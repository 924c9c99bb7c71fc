#pragma once
// Where the web view keeps its persistent profile: the local application-data folder joined
// with the application's identifier.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/result.hpp"

namespace qiv::framework {

// Creates the folder with its missing parents. No local data folder: none, and the runtime
// uses its own default place. A folder that cannot be created is an error.
platform::Result<std::optional<std::filesystem::path>> prepare_profile_folder(
    const std::optional<std::filesystem::path>& local_data_folder, std::string_view identifier);

}  // namespace qiv::framework
