#pragma once
// One WebKit web context per profile folder per process: every web view with the same folder
// shares its context, its web and network processes and its stored data.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/web_view.hpp"

namespace qiv::platform::gtk {

class WebContextCache {
 public:
  // The context for these options, made on first use.
  WebKitWebContext* context_for(const WebViewOptions& options);

 private:
  struct Entry {
    GObjectPtr<WebKitWebContext> context;
    std::set<std::string> schemes;
    // The handlers live as long as the context that calls them.
    std::map<std::string, ResourceHandler> handlers;
  };

  static WebKitWebContext* make_context(const WebViewOptions& options);
  void register_schemes(Entry& entry, const WebViewOptions& options);

  std::map<std::optional<std::filesystem::path>, Entry> contexts_;
};

}  // namespace qiv::platform::gtk
