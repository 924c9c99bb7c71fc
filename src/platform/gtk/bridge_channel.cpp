/*
 * Answers messages that a page posts on a named channel. on_message turns the posted value into
 * JSON and tags it with the origin of the view's current address. It hands both to the channel's
 * handler and returns the handler's text, parsed as JSON, as the reply. The signal connection owns
 * each Attached copy, and forget deletes it on disconnect.
 */
#include "platform/gtk/bridge_channel.hpp"

#include <string_view>

namespace qiv::platform::gtk {
namespace {

struct Attached {
  BridgeChannel channel;
  WebKitWebView* view;  // weak: the view holds the content manager, which holds this
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* attached = static_cast<Attached*>(data);
  gchar* json = jsc_value_to_json(value, 0);
  const BridgeMessage message{origin_of(webkit_web_view_get_uri(attached->view)), json ? json : ""};
  g_free(json);
  const std::string answer = attached->channel.handler(message);
  JSCValue* result = jsc_value_new_from_json(jsc_value_get_context(value), answer.c_str());
  webkit_script_message_reply_return_value(reply, result);
  g_object_unref(result);
  return TRUE;
}

void forget(gpointer data, GClosure*) { delete static_cast<Attached*>(data); }

}  // namespace

std::string origin_of(const char* uri) {
  if (!uri) return {};
  const std::string_view text(uri);
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const auto path = text.find_first_of("/?#", scheme_end + 3);
  return std::string(text.substr(0, path));
}

void attach_bridge_channel(WebKitUserContentManager* content, WebKitWebView* view, const BridgeChannel& channel) {
  // Only the page's own world: the channel is not offered to scripts of other worlds.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, channel.name.c_str(), nullptr)) {
    return;
  }
  const std::string signal = "script-message-with-reply-received::" + channel.name;
  g_signal_connect_data(content, signal.c_str(), G_CALLBACK(on_message), new Attached{channel, view}, forget,
                        static_cast<GConnectFlags>(0));
}

}  // namespace qiv::platform::gtk
