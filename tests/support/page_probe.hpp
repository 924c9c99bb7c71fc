#pragma once
// A probe in a served page, for benchmarks and desktop tests of test builds of the shell: the
// page gets the given markup at the top of its head (scripts that run before the page's own),
// the probe's scripts are answered from memory, and each request for /__probe/<line> is written
// to stdout, percent-decoded, as "probe <line>".

#include <map>
#include <string>
#include <string_view>

#include "platform/resource_request.hpp"

namespace qiv::probe {

struct PageProbe {
  std::string head_markup;                              // put just after <head>
  std::map<std::string, std::string_view> scripts;      // path -> JavaScript text
};

// Wraps a scheme handler: answers the probe's own requests and puts the probe into the page.
platform::ResourceHandler with_probe(platform::ResourceHandler handler, PageProbe probe);

}  // namespace qiv::probe
