// The page tests' web server: answers http://qiv.localhost/... from the packed table of this
// build through the shell's own file host, under the configured policy. Listens on a free
// loopback port and prints "listening <port>" once it accepts connections.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "context/application_config.hpp"
#include "context/packed_asset_table.hpp"
#include "framework/serving/file_host.hpp"
#include "framework/serving/private_origin.hpp"
#include "tests/web/host/http_connection.hpp"

namespace {

// The page's origin in the tests, and the form of it that a web view hands the shell.
constexpr std::string_view page_origin = "http://qiv.localhost";
constexpr std::string_view web_view_prefix = "http://qiv.";

bool system_random(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

// The web view's form of the private origin becomes the file host's internal one.
qiv::platform::ResourceRequest to_internal(qiv::platform::ResourceRequest request) {
  if (request.url.starts_with(web_view_prefix)) {
    request.url = std::string(qiv::framework::private_scheme) + "://" +
                  request.url.substr(web_view_prefix.size());
  }
  return request;
}

}  // namespace

int main() {
  const qiv::context::AssetProvider assets(qiv::context::packed_asset_table());
  const qiv::context::ApplicationConfig config = qiv::context::make_application_config();
  const qiv::framework::FileHost host(
      assets,
      qiv::framework::file_host_settings(config.app.security,
                                         std::string(qiv::framework::private_origin),
                                         std::string(page_origin)),
      system_random);

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("qiv_test_host");
    return 1;
  }
  std::printf("listening %d\n", ntohs(address.sin_port));
  std::fflush(stdout);

  const auto answer = [&host](const qiv::platform::ResourceRequest& request) {
    return host.respond(to_internal(request));
  };
  for (;;) {
    const int connection = accept(listener, nullptr, nullptr);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::perror("qiv_test_host");
      return 1;
    }
    std::thread([connection, &answer] { qiv::test_host::serve_connection(connection, answer); })
        .detach();
  }
}
