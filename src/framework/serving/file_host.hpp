#pragma once
// The file host: answers the web view's requests to the private origin from the packed files.
// A pure function of the request, the table and the settings, so any web view's request event
// (a WebKitGTK scheme handler, a WebView2 resource request) can call it.

#include <optional>
#include <string>

#include "context/application_config.hpp"
#include "context/asset_provider.hpp"
#include "framework/serving/random_fill.hpp"
#include "platform/resource_request.hpp"

namespace qiv::framework {

struct FileHostSettings {
  // The origin as the caller writes request addresses, cut off the front of each one.
  std::string internal_origin;
  // The page's own origin, sent as "Access-Control-Allow-Origin".
  std::string page_origin;
  // The configured content-security policy; none sends no policy header.
  std::optional<std::string> csp;
  // Whether hashes and nonces may be added to the policy.
  bool may_modify_csp = true;
  // Sent first in every found file's answer.
  platform::HeaderList extra_headers;
};

// The settings that the configuration's security section gives, for a host at these origins.
FileHostSettings file_host_settings(const context::SecurityConfig& security,
                                    std::string internal_origin, std::string page_origin);

class FileHost {
 public:
  // The provider must outlive the host.
  FileHost(const context::AssetProvider& assets, FileHostSettings settings, RandomFill random);

  // 200 with the file; 500 when not even the page is there; 400 for a request that is not
  // a valid HTTP request. The method does not matter.
  platform::ResourceResponse respond(const platform::ResourceRequest& request) const;

 private:
  platform::ResourceResponse error_answer(int status, std::string_view text) const;

  const context::AssetProvider& assets_;
  FileHostSettings settings_;
  RandomFill random_;
};

}  // namespace qiv::framework
