#pragma once
// The file picker for a web view's file inputs, GTK's native open dialog, in place of WebKitGTK's
// own, which opens on the chooser's Recent view.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

namespace qiv::platform::gtk {

// `folder` is asked each time the picker opens; an empty path leaves the folder to GTK.
void attach_file_picker(WebKitWebView* view, std::function<std::filesystem::path()> folder);

}  // namespace qiv::platform::gtk
