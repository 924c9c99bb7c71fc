/*
 * Serves packed files to the web view. A request URL loses its query, fragment and internal
 * origin, becomes a file path and is looked up under several keys, with the index page as the last
 * fallback. HTML pages are read as text, repaired when not valid UTF-8, and given a policy header
 * whose nonces are written into the text. Every answer carries the page origin.
 */
#include "framework/serving/file_host.hpp"

#include <array>

#include "framework/serving/asset_path.hpp"
#include "framework/serving/content_type.hpp"
#include "framework/serving/csp_header.hpp"
#include "framework/serving/reason_phrase.hpp"
#include "framework/serving/request_check.hpp"
#include "framework/serving/utf8_repair.hpp"

namespace qiv::framework {
namespace {

struct FoundFile {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// The key, then the key with ".html", then with "/index.html", then the page itself.
std::optional<FoundFile> find_file(const context::AssetProvider& assets, const std::string& path) {
  // For "docs/guide" the keys tried are "/docs/guide", "/docs/guide.html",
  // "/docs/guide/index.html" and "/index.html".
  const std::array<std::string, 4> keys = {asset_key_of(path), asset_key_of(path + ".html"),
                                           asset_key_of(path + "/index.html"), "/index.html"};
  for (const std::string& key : keys) {
    if (auto bytes = assets.get(key)) return FoundFile{key, std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace

FileHostSettings file_host_settings(const context::SecurityConfig& security,
                                    std::string internal_origin, std::string page_origin) {
  // The modification flag negates the configured opt-out; absent headers become an empty list.
  return {std::move(internal_origin), std::move(page_origin), security.csp,
          !security.dangerous_disable_asset_csp_modification,
          security.headers.value_or(platform::HeaderList{})};
}

FileHost::FileHost(const context::AssetProvider& assets, FileHostSettings settings,
                   RandomFill random)
    : assets_(assets), settings_(std::move(settings)), random_(std::move(random)) {}

platform::ResourceResponse FileHost::error_answer(int status, std::string_view text) const {
  platform::ResourceResponse answer;
  answer.status = status;
  answer.reason = reason_phrase(status);
  answer.headers = {{"Content-Type", "text/plain"},
                    {"Access-Control-Allow-Origin", settings_.page_origin}};
  answer.body.assign(text.begin(), text.end());
  return answer;
}

platform::ResourceResponse FileHost::respond(const platform::ResourceRequest& request) const {
  // A request that fails the check gets a bare 400 with no headers or body.
  if (!is_convertible(request)) {
    platform::ResourceResponse answer;
    answer.status = 400;
    answer.reason = reason_phrase(400);
    return answer;
  }

  std::string_view address = request.url;
  address = address.substr(0, address.find_first_of("?#"));
  // An address not under the internal origin yields an empty path, which file_path_of maps to
  // "index.html".
  const std::string_view request_path = address.starts_with(settings_.internal_origin)
                                            ? address.substr(settings_.internal_origin.size())
                                            : std::string_view();

  const std::string path = file_path_of(request_path);
  std::optional<FoundFile> file = find_file(assets_, path);
  // Reached only when "/index.html" is missing too.
  if (!file) return error_answer(500, "asset not found: " + path);

  std::optional<std::string> policy;
  // The found key decides, so an index fallback for "logo.png" is treated as a page.
  if (file->key.ends_with(".html")) {
    std::span<const std::uint8_t> bytes = file->bytes;
    std::string text = is_valid_utf8(bytes) ? std::string(bytes.begin(), bytes.end())
                                            : repair_utf8(bytes);
    if (settings_.csp) {
      const std::vector<context::PolicyHash> hashes = assets_.policy_hashes(file->key);
      policy = build_page_policy({*settings_.csp, hashes, settings_.may_modify_csp}, text, random_);
      // A page whose nonces could not be drawn is not served with guessable ones.
      if (!policy) return error_answer(500, "random source failed");
    }
    // The repaired, marker-replaced text replaces the stored bytes, so both sniffing and the body
    // see it.
    file->bytes.assign(text.begin(), text.end());
  }

  platform::ResourceResponse answer;
  answer.status = 200;
  answer.reason = reason_phrase(200);
  answer.headers = settings_.extra_headers;
  answer.headers.emplace_back("Access-Control-Allow-Origin", settings_.page_origin);
  // The type comes from the requested path rather than the found key, so a fallback page is judged
  // by its bytes first.
  answer.headers.emplace_back("Content-Type", content_type_of(path, file->bytes));
  if (policy) answer.headers.emplace_back("Content-Security-Policy", std::move(*policy));
  answer.body = std::move(file->bytes);
  return answer;
}

}  // namespace qiv::framework
