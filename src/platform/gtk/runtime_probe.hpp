#pragma once
// Where WebKitGTK's web process must be for a web view to start.

namespace qiv::platform::gtk {

// WebKitGTK starts its web process from one fixed folder chosen when the library was built;
// the path is compiled into the executable that links this backend.
const char* web_process_path();

}  // namespace qiv::platform::gtk
