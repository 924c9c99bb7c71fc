// Fuzzes the file host's request path, over the packed front end and the serving fixture
// (nonce markers, a page that is not UTF-8, a nested folder).
//
// An input is text lines: the address (put behind the private origin when it starts with '/'),
// then the method (GET when missing), then header lines "name:value".
// Every answer must be 200, 400 or 500 and well formed; anything else aborts.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "context/asset_provider.hpp"
#include "context/packed_asset_table.hpp"
#include "framework/serving/file_host.hpp"
#include "tests/unit/serving/fixture_table.hpp"

namespace {

using qiv::platform::ResourceRequest;
using qiv::platform::ResourceResponse;

constexpr std::string_view origin = "qiv://localhost";

ResourceRequest request_of(std::string_view input) {
  ResourceRequest request;
  std::size_t line = 0;
  while (!input.empty() || line < 2) {
    const std::size_t end = std::min(input.find('\n'), input.size());
    const std::string_view text = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    if (line == 0) {
      request.url = text.starts_with('/') ? std::string(origin) + std::string(text) : std::string(text);
    } else if (line == 1) {
      request.method = text.empty() ? "GET" : std::string(text);
    } else {
      const std::size_t colon = std::min(text.find(':'), text.size());
      request.headers.emplace_back(text.substr(0, colon),
                                   text.substr(std::min(colon + 1, text.size())));
    }
    ++line;
  }
  return request;
}

bool has_header(const ResourceResponse& answer, std::string_view name, std::string_view value) {
  for (const auto& [n, v] : answer.headers) {
    if (n == name && v == value) return true;
  }
  return false;
}

void check(const ResourceResponse& answer) {
  switch (answer.status) {
    case 200:
      if (answer.reason != "OK" || !has_header(answer, "Access-Control-Allow-Origin", origin)) {
        std::abort();
      }
      break;
    case 500:
      if (!has_header(answer, "Content-Type", "text/plain")) std::abort();
      break;
    case 400:
      if (answer.reason != "Bad Request" || !answer.body.empty()) std::abort();
      break;
    default:
      std::abort();
  }
}

bool fixed_random(std::span<std::uint8_t> buffer) {
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 37);
  return true;
}

qiv::framework::FileHostSettings settings() {
  return {std::string(origin), std::string(origin),
          "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:", true, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qiv::context::AssetProvider packed(qiv::context::packed_asset_table());
  static const qiv::context::AssetProvider fixture(qiv::serving_test::fixture_asset_table());
  static const qiv::context::AssetProvider empty(qiv::context::AssetTable{});
  static const qiv::framework::FileHost hosts[] = {
      {packed, settings(), fixed_random},
      {fixture, settings(), fixed_random},
      {empty, settings(), fixed_random},
  };

  const ResourceRequest request =
      request_of(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& host : hosts) check(host.respond(request));
  return 0;
}
