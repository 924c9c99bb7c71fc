#pragma once
// Turns a WebKitGTK custom-scheme request into the seam's request, and the seam's answer back.

#include <webkit2/webkit2.h>

#include "platform/resource_request.hpp"

namespace qiv::platform::gtk {

ResourceRequest translate_request(WebKitURISchemeRequest* request);

// Finishes the request with the answer.
void finish_request(WebKitURISchemeRequest* request, const ResourceResponse& response);

}  // namespace qiv::platform::gtk
