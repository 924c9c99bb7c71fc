#pragma once
// The places the backend probes at start-up, compiled into the executable that links it.

namespace qiv::platform::gtk {

// WebKitGTK starts its web process from one fixed folder chosen when the library was built; a
// web view starts only when it is there.
const char* web_process_path();

// The folder of the DRM render nodes (/dev/dri) that tells whether there is a GPU to composite on.
const char* render_node_folder();

}  // namespace qiv::platform::gtk
