/*
 * Wraps a resource handler so the served page loads a probe script. A request for /__probe.js gets
 * the script, and a request under /__probe/ is printed to stdout as "probe <mark>" and answered
 * with an empty body. Every other request goes to the wrapped handler, and the answer for "/" or
 * "/index.html" gets the script tag placed straight after its "<head>".
 */
#include "probe_page.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "probe_script.hpp"

namespace qiv::bench {
namespace {

std::string_view path_of(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return url;
  const auto path = url.find('/', scheme + 3);
  return path == std::string_view::npos ? std::string_view("/") : url.substr(path);
}

platform::ResourceResponse text_answer(std::string_view type, std::string_view body) {
  return {200, "OK", {{"Content-Type", std::string(type)}}, {body.begin(), body.end()}};
}

// Only the exact text "<head>" is found, so a page with attributes on its head tag is left without
// the probe. The 6 is the length of "<head>".
void insert_probe(platform::ResourceResponse& page) {
  std::string text(page.body.begin(), page.body.end());
  const auto head = text.find("<head>");
  if (head == std::string::npos) return;
  text.insert(head + 6, "<script src=\"/__probe.js\"></script>");
  page.body.assign(text.begin(), text.end());
}

}  // namespace

platform::ResourceHandler with_probe(platform::ResourceHandler handler) {
  return [handler = std::move(handler)](const platform::ResourceRequest& request) {
    const std::string_view path = path_of(request.url);
    if (path == "/__probe.js") return text_answer("text/javascript", probe_script);
    if (path.starts_with("/__probe/")) {
      // The 9 is the length of "/__probe/", so "/__probe/loaded" prints "probe loaded".
      std::printf("probe %.*s\n", static_cast<int>(path.size() - 9), path.data() + 9);
      // Flushed at once so that a process reading a pipe sees each mark when it happens.
      std::fflush(stdout);
      return text_answer("text/plain", "");
    }
    platform::ResourceResponse answer = handler(request);
    if (path == "/" || path == "/index.html") insert_probe(answer);
    return answer;
  };
}

}  // namespace qiv::bench
