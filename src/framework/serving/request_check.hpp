#pragma once
// Whether a request from the web view can be taken as an HTTP request at all.

#include "platform/resource_request.hpp"

namespace qiv::framework {

// The method and each header name must be HTTP tokens, each header value free of control
// characters other than tab, the address printable ASCII without blanks, and the body within
// the length a backend hands over.
bool is_convertible(const platform::ResourceRequest& request);

}  // namespace qiv::framework
