/*
 * Turns a request path into a relative file path, and that path into a normalized table key, so
 * the lookup key follows from the request alone.
 */
#include "framework/serving/asset_path.hpp"

#include "framework/serving/percent_decoding.hpp"
#include "framework/serving/utf8_repair.hpp"

namespace qiv::framework {

std::string file_path_of(std::string_view request_path) {
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = repair_utf8(percent_decode(request_path));
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

std::string asset_key_of(std::string_view file_path) {
  std::string key;
  key.reserve(file_path.size() + 1);
  std::size_t start = 0;
  // The loop runs while start <= size so that the segment after the last separator is taken too;
  // "a//./b\c" gives "/a/b/c".
  while (start <= file_path.size()) {
    std::size_t end = file_path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = file_path.size();
    const std::string_view segment = file_path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

}  // namespace qiv::framework
