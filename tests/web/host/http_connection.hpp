#pragma once
// One HTTP/1.1 connection of the test host: reads requests, writes answers, keeps it alive.

#include <functional>
#include <string>

#include "platform/resource_request.hpp"

namespace qiv::test_host {

// Answers each request read from the socket until the peer closes it or a request is
// malformed; closes the socket. Request addresses are "http://" + the Host header + the target.
void serve_connection(int socket,
                      const std::function<platform::ResourceResponse(const platform::ResourceRequest&)>& answer);

}  // namespace qiv::test_host
