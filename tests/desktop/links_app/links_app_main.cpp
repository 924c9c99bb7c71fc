// QIV as shipped on the real platform, but serving a page of links instead of the tracker's page,
// for the link opener's desktop test. Only the page differs: the bridge, the opener's script, the
// access check and the desktop handlers are the shipped ones.

#include <string>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "lib/run_application.hpp"
#include "platform/platform.hpp"
#include "tests/support/scheme_wrapping_platform.hpp"

namespace {

using namespace qiv::platform;

// Big blocks one above the other, so the test can click each at a known place. The buttons send
// commands themselves and store the answers, which the test reads from the profile's storage.
constexpr const char* links_page = R"html(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>QIV</title>
<style>
  body { margin: 0; font: 20px sans-serif; }
  a, button { display: block; box-sizing: border-box; width: 100%; height: 100px; margin: 0; border: 0; }
  a:nth-child(odd), button:nth-child(odd) { background: #ddd; }
</style></head><body>
<a id="opened" href="https://example.com/opened?from=qiv#part" target="_blank">https, new window</a>
<a id="ftp" href="ftp://example.com/refused" target="_blank">ftp, new window</a>
<a id="file" href="file:///etc/hostname" target="_blank">file, new window</a>
<button id="commands">send commands</button>
<button id="reveal">reveal a file</button>
<a id="mail" href="mailto:someone@example.com?subject=Hello%20there">mail, Ctrl+click</a>
<script>
  document.getElementById('commands').addEventListener('click', function () {
    var calls = [
      ['plugin:opener|open_url', { url: 'file:///etc/hostname' }],
      ['plugin:opener|open_url', { url: 'HTTPS://example.com/capitals' }],
      ['plugin:opener|open_url', { url: 'https://example.com/with', with: 'xterm' }],
      ['plugin:opener|open_url', { url: 'tel:+15550100' }],
      ['plugin:opener|open_path', { path: '/etc/hostname' }],
      ['plugin:updater|check', {}],
      ['plugin:updater|download', {}],
      ['plugin:updater|install', {}],
      ['plugin:updater|download_and_install', {}]
    ];
    Promise.all(calls.map(function (call) {
      return window.__QIV_INTERNALS__.invoke(call[0], call[1]).then(
        function (value) { return 'ok ' + JSON.stringify(value); },
        function (error) { return 'refused ' + String(error); });
    })).then(function (answers) { localStorage.setItem('answers', JSON.stringify(answers)); });
  });
  document.getElementById('reveal').addEventListener('click', function () {
    window.__QIV_INTERNALS__.invoke('plugin:opener|reveal_item_in_dir', { path: '/etc/hostname' }).then(
      function (value) { localStorage.setItem('revealed', 'ok ' + JSON.stringify(value)); },
      function (error) { localStorage.setItem('revealed', 'refused ' + String(error)); });
  });
</script>
</body></html>
)html";

ResourceHandler serving_links(ResourceHandler shipped) {
  return [shipped = std::move(shipped)](const ResourceRequest& request) {
    if (request.url != "qiv://localhost/index.html" && request.url != "qiv://localhost/") return shipped(request);
    const std::string body(links_page);
    return ResourceResponse{200, "OK", {{"Content-Type", "text/html"}}, {body.begin(), body.end()}};
  };
}

}  // namespace

int main() {
  qiv::probe::SchemeWrappingPlatform platform(make_platform(), serving_links);
  return qiv_lib::run_application(platform, [] { return qiv_lib::run_inner(qiv::context::packed_asset_table()); });
}
