#pragma once
// The standard reason phrase of an HTTP status; "OK" for a status that has none.

#include <string_view>

namespace qiv::framework {

std::string_view reason_phrase(int status);

}  // namespace qiv::framework
