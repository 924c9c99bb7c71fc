/*
 * Returns the two paths that the build defines as macros, as string literals; the preprocessor
 * stops the build when either macro is undefined.
 */
#include "platform/gtk/runtime_probe.hpp"

#ifndef QIV_WEB_PROCESS_PATH
#error "QIV_WEB_PROCESS_PATH names WebKitGTK's web process; the build defines it"
#endif
#ifndef QIV_RENDER_NODE_FOLDER
#error "QIV_RENDER_NODE_FOLDER names the folder of the GPU's render nodes; the build defines it"
#endif

namespace qiv::platform::gtk {

const char* web_process_path() { return QIV_WEB_PROCESS_PATH; }

const char* render_node_folder() { return QIV_RENDER_NODE_FOLDER; }

}  // namespace qiv::platform::gtk
