#include "platform/gtk/bridge_channel.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace qiv::platform::gtk {
namespace {

struct Attached {
  BridgeChannel channel;
  WebKitWebView* view;  // weak: the view holds the content manager, which holds this
};

// One message's reply, kept with the script context its answer is made in until it is sent.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }

  void send(const std::string& answer) {
    JSCValue* result = jsc_value_new_from_json(context_, answer.c_str());
    webkit_script_message_reply_return_value(reply_, result);
    g_object_unref(result);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* attached = static_cast<Attached*>(data);
  gchar* json = jsc_value_to_json(value, 0);
  const BridgeMessage message{origin_of(webkit_web_view_get_uri(attached->view)), json ? json : ""};
  g_free(json);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  attached->channel.handler(message, [pending](std::string answer) { pending->send(answer); });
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
