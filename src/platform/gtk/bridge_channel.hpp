#pragma once
// The page's command channel on WebKitGTK: a script-message handler with replies.

#include <webkit2/webkit2.h>

#include "platform/web_view.hpp"

namespace qiv::platform::gtk {

// The page posts to window.webkit.messageHandlers[channel.name]; the handler's text is parsed
// as JSON and resolves the page's promise. Lives as long as the content manager.
void attach_bridge_channel(WebKitUserContentManager* content, WebKitWebView* view, const BridgeChannel& channel);

// "scheme://host[:port]" of an address, or an empty text.
std::string origin_of(const char* uri);

}  // namespace qiv::platform::gtk
