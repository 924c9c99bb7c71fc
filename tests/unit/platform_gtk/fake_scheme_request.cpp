/*
 * Defines WebKitGTK's request accessors with C linkage, so code given
 * FakeSchemeRequest::as_request() reads the test record instead. Each accessor casts the handle
 * back to the record. The header accessor rebuilds a map from the record's pairs on every call.
 * The body accessor builds a new stream on each call and counts it as made, and, through a weak
 * reference, as finalised.
 */
#include "fake_scheme_request.hpp"

namespace {

using qiv::testing::FakeSchemeRequest;

FakeSchemeRequest& fake(WebKitURISchemeRequest* request) {
  return *reinterpret_cast<FakeSchemeRequest*>(request);
}

void count_finalised(gpointer record, GObject*) { ++static_cast<FakeSchemeRequest*>(record)->streams_finalised; }

}  // namespace

extern "C" {

const gchar* webkit_uri_scheme_request_get_http_method(WebKitURISchemeRequest* request) {
  return fake(request).method;
}

const gchar* webkit_uri_scheme_request_get_uri(WebKitURISchemeRequest* request) {
  return fake(request).uri.c_str();
}

SoupMessageHeaders* webkit_uri_scheme_request_get_http_headers(WebKitURISchemeRequest* request) {
  FakeSchemeRequest& record = fake(request);
  SoupMessageHeaders*& headers = record.header_map;
  if (headers) soup_message_headers_unref(headers);
  headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
  for (const auto& [name, value] : record.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  return headers;
}

GInputStream* webkit_uri_scheme_request_get_http_body(WebKitURISchemeRequest* request) {
  FakeSchemeRequest& record = fake(request);
  if (!record.body) return nullptr;
  // One GBytes is added body_repeats times, so 256 repeats of a 1 MiB piece hold only 1 MiB.
  GBytes* bytes = g_bytes_new(record.body->data(), record.body->size());
  GInputStream* stream = g_memory_input_stream_new();
  for (std::size_t i = 0; i < record.body_repeats; ++i) {
    g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
  }
  g_bytes_unref(bytes);
  g_object_weak_ref(G_OBJECT(stream), count_finalised, &record);
  ++record.streams_made;
  // The kept reference delays that stream's finalisation until the record is destroyed.
  if (record.keep_body_stream) {
    if (record.kept_stream) g_object_unref(record.kept_stream);
    record.kept_stream = G_INPUT_STREAM(g_object_ref(stream));
  }
  return stream;
}

}  // extern "C"
