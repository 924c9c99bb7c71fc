#pragma once
// The web view that fills a window, and the options it is made with.

#include <filesystem>
#include <functional>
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

// One message that the page's bridge posted to the shell, and the origin of the web view's
// document when it arrived ("qiv://localhost"; an empty text when it has none).
struct BridgeMessage {
  std::string origin;
  std::string json;
};

// Takes the JSON text of the answer to one message; called once, on the main thread, at once or
// later.
using BridgeReply = std::function<void(std::string json)>;

// The channel on which the page's bridge reaches the shell: the page posts JSON to
// `window.webkit.messageHandlers[name]` (or the platform's equivalent) and gets the JSON text
// the handler replies with, parsed, as the result. The handler runs on the main thread.
struct BridgeChannel {
  std::string name;
  std::function<void(const BridgeMessage&, BridgeReply)> handler;
};

// How the web view draws the page. Composited, the runtime draws the page's layers through GL,
// and only then the style sheet's backdrop filters; off, it paints the page without them.
enum class Compositing { runtime_default, off };

struct WebViewOptions {
  // Where the runtime keeps the persistent profile; none: the runtime's own default place.
  std::optional<std::filesystem::path> profile_folder;
  bool incognito = false;
  // The interface language the page sees (navigator.language), as a BCP 47 tag such as
  // "en-US"; empty: the runtime's own. Like the profile, it belongs to the whole web-view
  // environment, so the first view made for a profile folder sets it.
  std::string language;
  std::vector<CustomScheme> schemes;
  // Run on every document before the page's own scripts, in this order.
  std::vector<std::string> initialisation_scripts;
  bool developer_tools = false;
  bool zoom_hotkeys = false;  // zoom keys, Ctrl+wheel and pinch
  bool default_context_menus = true;
  bool swipe_navigation = false;
  bool autofill = true;
  bool media_autoplay_without_gesture = true;
  Compositing compositing = Compositing::runtime_default;
  // Files dropped from outside the window: never handed to the page or followed.
  bool external_drop = false;
  // None: the page cannot reach the shell.
  std::optional<BridgeChannel> bridge;
  // None: the runtime's own download handling.
  std::optional<DownloadHandler> downloads;
  // Where the file picker of the page's file inputs opens, asked each time it opens; an input
  // that holds a file opens on that file's folder. None, or an empty path: the runtime's choice.
  std::function<std::filesystem::path()> picker_folder;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual void navigate(const std::string& url) = 0;
  // Lets the page finish before the view goes: its handlers of the page's leaving run, without a
  // question to the user, and `finished` is called on the main thread once they have. A page
  // that never answers never calls it, and neither does a view destroyed first.
  virtual void close_page(std::function<void()> finished) = 0;
  // Ends the runtime's process of the page now, for a page that did not finish leaving in time:
  // stopped or busy for good, it would outlive the program. Harmless once the view is gone.
  virtual void end_page() = 0;
};

}  // namespace qiv::platform
