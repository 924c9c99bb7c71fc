/*
 * Works out the web view's profile folder under the local data folder and creates it, turning a
 * creation failure into an error naming the path.
 */
#include "framework/window/profile_folder.hpp"

#include <system_error>

namespace qiv::framework {

platform::Result<std::optional<std::filesystem::path>> prepare_profile_folder(
    const std::optional<std::filesystem::path>& local_data_folder, std::string_view identifier) {
  if (!local_data_folder) return std::optional<std::filesystem::path>{};
  std::filesystem::path folder = *local_data_folder / identifier;
  std::error_code error;
  // An existing folder is not an error here, so repeated starts pass. The error_code overload
  // makes a failure a returned Error rather than an exception.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return platform::Error{"failed to create the web-view profile folder " + folder.string() + ": " +
                           error.message()};
  }
  return std::optional<std::filesystem::path>{std::move(folder)};
}

}  // namespace qiv::framework
