#pragma once
// What the user is told when the web-view runtime is not installed.

#include "platform/error_dialog.hpp"
#include "platform/platform.hpp"

namespace qiv::framework {

platform::ErrorDialog missing_runtime_dialog(const platform::RuntimeDescription& runtime);

// The error that start-up ends with after the dialog.
std::string missing_runtime_error(const platform::RuntimeDescription& runtime);

}  // namespace qiv::framework
