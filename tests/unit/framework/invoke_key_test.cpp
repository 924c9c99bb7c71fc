// The per-run invoke key: 16 bytes of the system's random source as 20 characters of Z85.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/random.h>

#include <array>
#include <set>
#include <stdexcept>

#include "fake_platform.hpp"
#include "framework/builder.hpp"
#include "framework/bridge/invoke_key.hpp"
#include "framework/bridge/z85.hpp"

namespace qiv {
namespace {

// Checks the Z85 encoder on known groups and on lengths it refuses. It then checks the invoke key:
// it asks the platform's random source for exactly 16 bytes and is their encoding. Real random
// bytes give distinct keys that use many alphabet characters at every position. A failing source
// makes the Builder constructor throw. The alphabet string lists the characters a key may contain.
constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Turns int literals into bytes, so cases can write 0xFF without casts.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  return std::vector<std::uint8_t>(values.begin(), values.end());
}

TEST(Z85, EncodesFourBytesAsFiveCharacters) {
  // The example of the ZeroMQ Z85 specification, and the extremes of one group.
  EXPECT_EQ(framework::z85_encode(bytes({0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B})), "HelloWorld");
  EXPECT_EQ(framework::z85_encode(bytes({0, 0, 0, 0})), "00000");
  // All 0xFF is the largest four-byte group, so this is the top end of one group's encoding.
  EXPECT_EQ(framework::z85_encode(bytes({0xFF, 0xFF, 0xFF, 0xFF})), "%nSc0");
  EXPECT_EQ(framework::z85_encode(bytes({})), "");
}

// Z85 works on whole four-byte groups only; other lengths give nullopt rather than padding,
// including 17, which is one past four groups.
TEST(Z85, RefusesALengthThatIsNotAMultipleOfFour) {
  for (std::size_t length : {1u, 2u, 3u, 5u, 17u}) {
    EXPECT_EQ(framework::z85_encode(std::vector<std::uint8_t>(length, 1)), std::nullopt) << length;
  }
}

TEST(InvokeKey, IsTheSixteenRandomBytesInZ85) {
  testing::FakePlatform platform;
  std::size_t asked = 0;
  platform.random = [&](std::span<std::uint8_t> buffer) {
    asked = buffer.size();
    // Bytes 0x86 to 0x95 differ from the fake's default fill of 7, so the key must have come from
    // this buffer.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(0x86 + i);
    return true;
  };
  std::vector<std::uint8_t> expected(16);
  for (std::size_t i = 0; i < 16; ++i) expected[i] = static_cast<std::uint8_t>(0x86 + i);
  const std::string key = framework::make_invoke_key(platform);
  EXPECT_EQ(asked, 16u);
  EXPECT_EQ(key, framework::z85_encode(expected));
  // 16 bytes are four groups of five characters: 20.
  EXPECT_EQ(key.size(), 20u);
}

TEST(InvokeKey, FreshKeysFromTheSystemSourceDifferAndUseOnlyZ85Characters) {
  testing::FakePlatform platform;
  platform.random = [](std::span<std::uint8_t> buffer) {
    return getrandom(buffer.data(), buffer.size(), 0) == static_cast<ssize_t>(buffer.size());
  };
  std::set<std::string> keys;
  std::array<std::set<char>, 20> seen_at{};
  for (int i = 0; i < 500; ++i) {
    // Each Builder makes its own key, so 500 builders draw 500 keys from the system source.
    std::string key = framework::Builder(platform).invoke_key();
    ASSERT_EQ(key.size(), 20u);
    for (std::size_t at = 0; at < key.size(); ++at) {
      ASSERT_NE(z85_alphabet.find(key[at]), std::string_view::npos) << key;
      seen_at[at].insert(key[at]);
    }
    keys.insert(key);
  }
  // Any repeat among 500 draws of 128 random bits fails this.
  EXPECT_EQ(keys.size(), 500u);
  // Every position takes many values: nothing of the key is fixed.
  for (const auto& seen : seen_at) EXPECT_GT(seen.size(), 40u);
}

// The key is made in the Builder's constructor, so a refused random source stops construction with
// std::runtime_error.
TEST(InvokeKey, AFailingRandomSourceStopsTheBuilder) {
  testing::FakePlatform platform;
  platform.random = [](std::span<std::uint8_t>) { return false; };
  EXPECT_THROW(framework::Builder{platform}, std::runtime_error);
}

}  // namespace
}  // namespace qiv
