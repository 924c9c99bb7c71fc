#include "framework/components/link_intercept_script.hpp"

namespace qiv::framework {

std::string link_intercept_script() {
  // Only the four schemes the opener's scope admits are sent: a parsed address always starts with
  // its scheme in lower case, so whatever the script sends passes the scope check.
  return R"js((function () {
  'use strict';
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  var nearestLink = function (event) {
    // The composed path crosses shadow-tree boundaries, so a link inside a component is found too.
    var path = event.composedPath();
    for (var i = 0; i < path.length; i += 1) {
      var name = path[i].nodeName;
      if (typeof name === 'string' && name.toUpperCase() === 'A') return path[i];
    }
    return null;
  };
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented) return;
    if (event.button !== 0) return;
    if (event.metaKey || event.altKey) return;
    var link = nearestLink(event);
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try {
      url = new URL(link.href);
    } catch (error) {
      return;
    }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    // Not awaited: a refusal or failure goes unreported.
    window.__QIV_INTERNALS__.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
)js";
}

}  // namespace qiv::framework
