/*
 * Runs one blocking HTTP/1.1 connection for the test host. Connection buffers socket bytes, and
 * read_head hands out one request head at a time. parse_head turns each head into a resource
 * request plus host, body length and keep-alive flag, and wire_form writes the answer out.
 * serve_connection repeats read, parse, skip body and answer until the peer closes, a head is
 * malformed or too large, a write fails, or keep-alive is off. Bytes after a head stay buffered,
 * so pipelined requests are handled in order.
 */
#include "tests/web/host/http_connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace qiv::test_host {
namespace {

// The size check runs only after the search fails, so a head that ends within a fill is still
// taken even when the buffer is over this cap.
constexpr std::size_t max_head = 64 * 1024;

class Connection {
 public:
  explicit Connection(int socket) : socket_(socket) {}
  // The connection owns the socket and closes it on every return from serve_connection.
  ~Connection() { ::close(socket_); }

  // The bytes up to and including the blank line that ends a request head.
  std::optional<std::string> read_head() {
    for (;;) {
      const std::size_t end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        // The head keeps its final "\r\n\r\n", which parse_head needs to stop its header loop two
        // bytes before the end.
        std::string head = buffer_.substr(0, end + 4);
        buffer_.erase(0, end + 4);
        return head;
      }
      if (buffer_.size() > max_head || !fill()) return std::nullopt;
    }
  }

  // Body bytes already buffered count first; only the rest is read from the socket.
  bool skip(std::size_t length) {
    while (buffer_.size() < length) {
      if (!fill()) return false;
    }
    buffer_.erase(0, length);
    return true;
  }

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      // With MSG_NOSIGNAL, a closed peer makes send fail instead of raising SIGPIPE. A partial
      // send continues from where it stopped.
      const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

 private:
  bool fill() {
    char piece[4096];
    const ssize_t got = ::recv(socket_, piece, sizeof piece, 0);
    // Zero means the peer closed and negative means an error; either one ends reading.
    if (got <= 0) return false;
    buffer_.append(piece, static_cast<std::size_t>(got));
    return true;
  }

  int socket_;
  std::string buffer_;
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct ParsedHead {
  platform::ResourceRequest request;
  std::string host;
  std::size_t body_length = 0;
  bool keep_alive = true;
};

std::optional<ParsedHead> parse_head(std::string_view head) {
  ParsedHead parsed;
  std::size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const std::size_t first = request_line.find(' ');
  const std::size_t last = request_line.rfind(' ');
  // The request line needs two distinct spaces, for method, target and version, so "GET /" is
  // rejected.
  if (first == std::string_view::npos || first == last) return std::nullopt;
  parsed.request.method = request_line.substr(0, first);
  const std::string_view target = request_line.substr(first + 1, last - first - 1);
  // HTTP/1.0 closes after one answer; other versions stay open unless the head has "Connection:
  // close".
  if (request_line.substr(last + 1) == "HTTP/1.0") parsed.keep_alive = false;

  // Each line starts after the previous CRLF, and stopping at size - 2 skips the closing blank
  // line. For "GET / HTTP/1.1\r\n\r\n" the size is 18, start is 16, and 16 < 16 fails, so no
  // headers are read.
  for (std::size_t start = line_end + 2; start < head.size() - 2; start = line_end + 2) {
    line_end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string name(line.substr(0, colon));
    const std::string value(trim(line.substr(colon + 1)));
    if (strcasecmp(name.c_str(), "Host") == 0) parsed.host = value;
    if (strcasecmp(name.c_str(), "Content-Length") == 0) {
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), parsed.body_length);
      // from_chars must use up the whole trimmed value, so a sign, trailing text or an overflowing
      // number rejects the request.
      if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    }
    if (strcasecmp(name.c_str(), "Transfer-Encoding") == 0) return std::nullopt;  // not needed here
    if (strcasecmp(name.c_str(), "Connection") == 0 && strcasecmp(value.c_str(), "close") == 0) {
      parsed.keep_alive = false;
    }
    // Every header, Host and Content-Length included, is also passed on to the answer.
    parsed.request.headers.emplace_back(name, value);
  }
  // The address as the web view would write it: scheme, host and target.
  parsed.request.url = "http://" + parsed.host + std::string(target);
  return parsed;
}

std::string wire_form(const platform::ResourceResponse& answer, bool keep_alive) {
  std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason + "\r\n";
  for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
  // Content-Length always comes from the body itself and follows the answer's own headers.
  out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  if (!keep_alive) out += "Connection: close\r\n";
  out += "\r\n";
  out.append(answer.body.begin(), answer.body.end());
  return out;
}

}  // namespace

void serve_connection(int socket,
                      const std::function<platform::ResourceResponse(const platform::ResourceRequest&)>& answer) {
  Connection connection(socket);
  for (;;) {
    const auto head = connection.read_head();
    if (!head) return;
    const std::optional<ParsedHead> parsed = parse_head(*head);
    if (!parsed) {
      // A malformed head leaves the rest of the stream unframed, so the connection closes after
      // this reply.
      connection.write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    // The body is read and dropped before answering so that the next head starts at the right
    // byte.
    if (!connection.skip(parsed->body_length)) return;
    if (!connection.write(wire_form(answer(parsed->request), parsed->keep_alive)) ||
        !parsed->keep_alive) {
      return;
    }
  }
}

}  // namespace qiv::test_host
