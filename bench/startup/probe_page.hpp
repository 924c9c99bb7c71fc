#pragma once
// The benchmark's probe in a served page: the page gets <script src="/__probe.js"> as its first
// script, and the probe's marks are answered here and written to stdout as "probe <mark>".

#include <optional>

#include "platform/resource_request.hpp"

namespace qiv::bench {

// Wraps a scheme handler: answers the probe's own requests and puts the probe into the page.
platform::ResourceHandler with_probe(platform::ResourceHandler handler);

}  // namespace qiv::bench
