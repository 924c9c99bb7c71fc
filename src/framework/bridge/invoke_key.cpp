/*
 * Makes the per-run invoke key. The 16 bytes are a multiple of four, so the Z85 encoding always
 * has a value here.
 */
#include "framework/bridge/invoke_key.hpp"

#include <array>
#include <stdexcept>

#include "framework/bridge/z85.hpp"

namespace qiv::framework {

std::string make_invoke_key(platform::Platform& platform) {
  std::array<std::uint8_t, invoke_key_bytes> bytes{};
  if (!platform.fill_random(bytes)) throw std::runtime_error("the system's random source failed");
  return *z85_encode(bytes);
}

}  // namespace qiv::framework
