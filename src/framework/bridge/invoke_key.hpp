#pragma once
// The per-run key that every command call from the page must present.

#include <string>

#include "platform/platform.hpp"

namespace qiv::framework {

inline constexpr std::size_t invoke_key_bytes = 16;

// 16 bytes from the system's random source as 20 characters of Z85. Throws when the
// source fails: without an unguessable key the shell must not run.
std::string make_invoke_key(platform::Platform& platform);

}  // namespace qiv::framework
