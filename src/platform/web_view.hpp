#pragma once
// The web view that fills a window, and the options it is made with.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/download.hpp"
#include "platform/resource_request.hpp"

namespace qiv::platform {

struct CustomScheme {
  std::string name;  // e.g. "qiv"
  ResourceHandler handler;
};

struct WebViewOptions {
  // Where the runtime keeps the persistent profile; none: the runtime's own default place.
  std::optional<std::filesystem::path> profile_folder;
  bool incognito = false;
  std::vector<CustomScheme> schemes;
  // Run on every document before the page's own scripts, in this order.
  std::vector<std::string> initialisation_scripts;
  bool developer_tools = false;
  bool zoom_hotkeys = false;  // zoom keys, Ctrl+wheel and pinch
  bool default_context_menus = true;
  bool swipe_navigation = false;
  bool autofill = true;
  bool media_autoplay_without_gesture = true;
  // Files dropped from outside the window: never handed to the page or followed.
  bool external_drop = false;
  // None: the runtime's own download handling.
  std::optional<DownloadHandler> downloads;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual void navigate(const std::string& url) = 0;
};

}  // namespace qiv::platform
