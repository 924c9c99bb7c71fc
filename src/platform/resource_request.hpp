#pragma once
// A request the web view makes to one of the shell's private schemes, and the answer to it.
// The backend translates both as they are; deciding the answer is the framework's job.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qiv::platform {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The longest request body a backend hands over. The page never sends one to the shell, and a
// longer one is left unread rather than held in memory whole.
inline constexpr std::size_t max_request_body = 64 * 1024;

struct ResourceRequest {
  std::string method;
  std::string url;
  HeaderList headers;
  std::vector<std::uint8_t> body;  // at most max_request_body bytes
  // The body was longer, as declared or as read so far: the rest was not read and `body` is
  // empty. Such a request cannot be converted.
  bool body_too_long = false;
};

struct ResourceResponse {
  int status = 200;
  std::string reason;
  HeaderList headers;  // in the order they are to be sent
  std::vector<std::uint8_t> body;
};

// Called on the main thread; answers before it returns.
using ResourceHandler = std::function<ResourceResponse(const ResourceRequest&)>;

}  // namespace qiv::platform
