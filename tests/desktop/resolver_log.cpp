// A test-only resolver, preloaded into the app and its web processes: every host name looked up
// is appended to the file $QIV_RESOLVER_LOG, and every lookup fails at once, so that no request
// leaves the machine and the test can tell which hosts the app tried to reach.

#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int getaddrinfo(const char* node, const char*, const struct addrinfo*, struct addrinfo** result) {
  if (result) *result = nullptr;
  if (const char* log = std::getenv("QIV_RESOLVER_LOG"); log && node) {
    // One write per line, so lines from several processes never mix.
    const std::string line = std::string(node) + "\n";
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    }
  }
  return EAI_NONAME;
}
