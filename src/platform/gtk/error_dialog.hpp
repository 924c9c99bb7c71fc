#pragma once
// The seam's error dialog as a modal GTK message dialog.

#include "platform/error_dialog.hpp"

namespace qiv::platform::gtk {

// Blocks in a nested main loop until OK, Escape or the close box.
void run_error_dialog(const ErrorDialog& dialog);

}  // namespace qiv::platform::gtk
