#include "platform/gtk/scheme_translation.hpp"

#include <strings.h>

#include "platform/gtk/gobject_ptr.hpp"

namespace qiv::platform::gtk {
namespace {

constexpr gsize body_piece = 1024;

void collect_header(const char* name, const char* value, gpointer user_data) {
  static_cast<HeaderList*>(user_data)->emplace_back(name, value);
}

// Reads the body in pieces until the stream ends or the body passes the limit; false then,
// with the rest of the stream unread.
bool read_body(GInputStream* stream, std::vector<std::uint8_t>& body) {
  if (!stream) return true;
  std::uint8_t piece[body_piece];
  for (;;) {
    gssize got = g_input_stream_read(stream, piece, sizeof piece, nullptr, nullptr);
    if (got <= 0) return true;
    if (body.size() + static_cast<std::size_t>(got) > max_request_body) return false;
    body.insert(body.end(), piece, piece + got);
  }
}

bool declares_long_body(SoupMessageHeaders* headers) {
  return soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
         soup_message_headers_get_content_length(headers) > static_cast<goffset>(max_request_body);
}

}  // namespace

ResourceRequest translate_request(WebKitURISchemeRequest* request) {
  ResourceRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method ? method : "GET";
  out.url = webkit_uri_scheme_request_get_uri(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers) soup_message_headers_foreach(headers, collect_header, &out.headers);
  if (headers && declares_long_body(headers)) {
    out.body_too_long = true;
    return out;
  }
  // WebKitGTK makes a new body stream on each call and hands it over: ours to release.
  GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  if (!read_body(body.get(), out.body)) {
    out.body_too_long = true;
    out.body = {};
  }
  return out;
}

void finish_request(WebKitURISchemeRequest* request, const ResourceResponse& response) {
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status),
                                        response.reason.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // WebKitGTK takes the main document's type from here and the sub-resources' from the
    // header map: without both, either the page or its script and style sheet are refused.
    if (strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}  // namespace qiv::platform::gtk
