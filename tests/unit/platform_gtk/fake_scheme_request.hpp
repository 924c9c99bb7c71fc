#pragma once
// A stand-in for the request WebKitGTK hands a scheme handler. The test binary defines
// WebKitGTK's request accessors itself (fake_scheme_request.cpp), so they read this record;
// the body stream is made afresh on each call and handed over, as WebKitGTK does.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

namespace qiv::testing {

struct FakeSchemeRequest {
  const char* method = nullptr;  // WebKitGTK gives none for some requests
  std::string uri;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // none: the request has no body
  // The stream gives the body this many times over, without holding the copies.
  std::size_t body_repeats = 1;
  // Keeps a reference to the last body stream, to see afterwards how far it was read.
  bool keep_body_stream = false;
  GInputStream* kept_stream = nullptr;

  // Body streams handed out, and how many of them have been finalised since.
  int streams_made = 0;
  int streams_finalised = 0;
  // The header map handed out last; it belongs to the request, as WebKitGTK's does.
  SoupMessageHeaders* header_map = nullptr;

  FakeSchemeRequest() = default;
  FakeSchemeRequest(const FakeSchemeRequest&) = delete;
  FakeSchemeRequest& operator=(const FakeSchemeRequest&) = delete;
  ~FakeSchemeRequest() {
    if (header_map) soup_message_headers_unref(header_map);
    if (kept_stream) g_object_unref(kept_stream);
  }

  // Bytes read from the kept stream.
  goffset bytes_read() const { return kept_stream ? g_seekable_tell(G_SEEKABLE(kept_stream)) : 0; }

  WebKitURISchemeRequest* as_request() { return reinterpret_cast<WebKitURISchemeRequest*>(this); }
};

}  // namespace qiv::testing
