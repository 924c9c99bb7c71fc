/*
 * Serves test-only files under /__test__/ for the page tests. answer_test_page returns nothing for
 * other addresses and serves the link-intercept script by name. Any other plain name is read from
 * the test pages folder. Every answer is marked no-store, and any status other than 200 is
 * labelled Not Found.
 */
#include "tests/web/host/test_pages.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "framework/components/link_intercept_script.hpp"

namespace qiv::test_host {
namespace {

constexpr std::string_view prefix = "/__test__/";

platform::ResourceResponse answer(int status, std::string_view type, std::string_view body) {
  return {status, status == 200 ? "OK" : "Not Found", {{"Content-Type", std::string(type)}, {"Cache-Control", "no-store"}},
          std::vector<std::uint8_t>(body.begin(), body.end())};
}

std::string_view content_type(const std::filesystem::path& file) {
  if (file.extension() == ".html") return "text/html; charset=utf-8";
  if (file.extension() == ".js") return "text/javascript; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace

std::optional<platform::ResourceResponse> answer_test_page(const platform::ResourceRequest& request) {
  // "http://" + host + target; the target alone decides.
  const std::size_t host_end = request.url.find('/', std::string_view("http://").size());
  if (host_end == std::string::npos) return std::nullopt;
  std::string_view target = std::string_view(request.url).substr(host_end);
  // The query and fragment are cut, so "/__test__/a.html?x=1" names "a.html".
  target = target.substr(0, target.find_first_of("?#"));
  if (!target.starts_with(prefix)) return std::nullopt;
  const std::string_view name = target.substr(prefix.size());

  if (name == "link-intercept.js") return answer(200, "text/javascript; charset=utf-8", framework::link_intercept_script());
  // Only plain names of files in the pages folder, never a way out of it.
  if (name.empty() || name.find('/') != std::string_view::npos || name.starts_with('.')) {
    return answer(404, "text/plain", "no such test page");
  }
  const std::filesystem::path file = std::filesystem::path(QIV_TEST_PAGES_DIR) / std::string(name);
  std::ifstream in(file, std::ios::binary);
  // Any file that cannot be opened, a missing one included, gets the same 404.
  if (!in) return answer(404, "text/plain", "no such test page");
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return answer(200, content_type(file), body);
}

}  // namespace qiv::test_host
