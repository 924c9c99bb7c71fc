/*
 * Picks the GTK backend: make_platform returns a new GtkPlatform that the caller owns.
 */
#include "platform/gtk/gtk_platform.hpp"

namespace qiv::platform {

std::unique_ptr<Platform> make_platform() { return std::make_unique<gtk::GtkPlatform>(); }

}  // namespace qiv::platform
