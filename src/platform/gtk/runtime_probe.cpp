#include "platform/gtk/runtime_probe.hpp"

#ifndef QIV_WEB_PROCESS_PATH
#error "QIV_WEB_PROCESS_PATH names WebKitGTK's web process; the build defines it"
#endif

namespace qiv::platform::gtk {

const char* web_process_path() { return QIV_WEB_PROCESS_PATH; }

}  // namespace qiv::platform::gtk
