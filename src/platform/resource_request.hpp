#pragma once
// A request the web view makes to one of the shell's private schemes, and the answer to it.
// The backend translates both as they are; deciding the answer is the framework's job.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qiv::platform {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ResourceRequest {
  std::string method;
  std::string url;
  HeaderList headers;
  std::vector<std::uint8_t> body;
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
