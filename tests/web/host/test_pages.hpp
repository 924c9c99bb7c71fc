#pragma once
// Test-only pages of the test host, beside the product's page: under /__test__/, from the files
// in tests/web/host/pages/ and the shell's own page scripts, served without a policy header.

#include <optional>

#include "platform/resource_request.hpp"

namespace qiv::test_host {

// The answer when the request is for a test page; none when it is for the product's files.
std::optional<platform::ResourceResponse> answer_test_page(const platform::ResourceRequest& request);

}  // namespace qiv::test_host
