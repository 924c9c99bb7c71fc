/*
 * Wraps a web view's scheme handler so that a test page carries a probe. Each request's URL is cut
 * down to its path. A path named in the probe's script map is answered from memory as JavaScript.
 * A path under /__probe/ is printed to stdout and gets an empty answer. Any other path goes to the
 * wrapped handler, and only the root page has the head markup put into its answer.
 */
#include "tests/support/page_probe.hpp"

#include <cstdio>

#include "framework/serving/percent_decoding.hpp"

namespace qiv::probe {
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

// Only the exact text "<head>" is found, so a head tag with attributes leaves the page unchanged.
// The markup goes right after its six characters.
void insert_markup(platform::ResourceResponse& page, const std::string& markup) {
  std::string text(page.body.begin(), page.body.end());
  const auto head = text.find("<head>");
  if (head == std::string::npos) return;
  text.insert(head + 6, markup);
  page.body.assign(text.begin(), text.end());
}

}  // namespace

platform::ResourceHandler with_probe(platform::ResourceHandler handler, PageProbe probe) {
  return [handler = std::move(handler), probe = std::move(probe)](const platform::ResourceRequest& request) {
    const std::string_view path = path_of(request.url);
    // Script paths are checked before the /__probe/ prefix and the wrapped handler, so a listed
    // path never reaches the real handler.
    if (auto script = probe.scripts.find(std::string(path)); script != probe.scripts.end()) {
      return text_answer("text/javascript", script->second);
    }
    if (path.starts_with("/__probe/")) {
      // Nine is the length of "/__probe/", so only the line after the prefix is decoded and
      // printed.
      const auto line = framework::percent_decode(path.substr(9));
      std::printf("probe %.*s\n", static_cast<int>(line.size()), reinterpret_cast<const char*>(line.data()));
      std::fflush(stdout);
      return text_answer("text/plain", "");
    }
    platform::ResourceResponse answer = handler(request);
    // The match is on the whole path, so "/?x" or "/sub/index.html" gets no markup.
    if (path == "/" || path == "/index.html") insert_markup(answer, probe.head_markup);
    return answer;
  };
}

}  // namespace qiv::probe
