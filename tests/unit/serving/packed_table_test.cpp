// The tables that the packer writes: the front end's own, and one packed from a small fixture.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string>
#include <vector>

#include "context/asset_provider.hpp"
#include "context/packed_asset_table.hpp"
#include "tests/unit/serving/fixture_table.hpp"
#include "tests/unit/serving/serving_support.hpp"

namespace qiv::serving_test {
namespace {

using context::AssetTable;
using context::HashKind;

// Keys are collected in table order, so comparing them with a literal vector checks both which
// files are present and their order.
std::vector<std::string> keys_of(const AssetTable& table) {
  std::vector<std::string> keys;
  for (const auto& entry : table.files) keys.emplace_back(entry.key);
  return keys;
}

// The result has the form 'sha256-<base64>'. EVP_EncodeBlock writes 44 padded characters for a
// 32-byte digest and returns that count, not counting its terminator, and the 64-byte buffer holds
// both.
std::string sha256_source(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes.data(), bytes.size(), digest);
  unsigned char base64[64];
  const int length = EVP_EncodeBlock(base64, digest, sizeof digest);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), length) + "'";
}

// Only a CR directly followed by LF is dropped, so a lone CR or a final CR stays: "a\r\nb\rc"
// becomes "a\nb\rc".
std::vector<std::uint8_t> without_cr_lf(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out.push_back(bytes[i]);
  }
  return out;
}

// Each stored stream is one Brotli stream of the file on disk, smaller than the file.
void expect_streams_match_folder(const AssetTable& table, const std::string& folder) {
  for (const auto& entry : table.files) {
    SCOPED_TRACE(std::string(entry.key));
    // Keys begin with '/', so appending a key to the folder gives the file's path on disk.
    const auto on_disk = read_file(folder + std::string(entry.key));
    EXPECT_EQ(unbrotli(entry.bytes, on_disk.size()), on_disk);
    // The provider's own decoding must give the same bytes as the one-shot decoder.
    EXPECT_EQ(context::AssetProvider(table).get(entry.key), on_disk);
  }
}

TEST(PackedWebTable, HoldsThePageItsScriptAndItsStyleSheetAsBrotliStreams) {
  const AssetTable& table = context::packed_asset_table();
  EXPECT_EQ(keys_of(table), (std::vector<std::string>{"/index.html", "/script.js", "/style.css"}));
  expect_streams_match_folder(table, QIV_WEB_DIR);
  for (const auto& entry : table.files) {
    // Each stream must be under half its source file's size, which is a tighter bound than merely
    // smaller.
    EXPECT_LT(entry.bytes.size(), read_file(QIV_WEB_DIR + std::string(entry.key)).size() / 2)
        << entry.key;
  }
}

TEST(PackedWebTable, HashesTheScriptWithLfLineEndsAndListsThePageWithNoHashesOfItsOwn) {
  const AssetTable& table = context::packed_asset_table();
  ASSERT_EQ(table.global_hashes.size(), 1u);
  EXPECT_EQ(table.global_hashes[0].kind, HashKind::script);
  // 53 is one quote, 7 characters of "sha256-", 44 base64 characters and a closing quote.
  EXPECT_EQ(table.global_hashes[0].source.size(), 53u);
  EXPECT_EQ(table.global_hashes[0].source,
            sha256_source(without_cr_lf(read_file(QIV_WEB_DIR "/script.js"))));

  ASSERT_EQ(table.page_hashes.size(), 1u);
  EXPECT_EQ(table.page_hashes[0].page, "/index.html");
  // The page is listed, but it carries no hashes of its own; the script's hash is in the global
  // list.
  EXPECT_TRUE(table.page_hashes[0].hashes.empty());
}

TEST(PackedFixtureTable, KeysEveryFileByItsPathBelowTheFolderInKeyOrder) {
  const AssetTable& table = fixture_asset_table();
  EXPECT_EQ(keys_of(table), (std::vector<std::string>{"/app.js", "/empty.txt", "/index.html",
                                                      "/sub/index.html"}));
  expect_streams_match_folder(table, QIV_FIXTURE_DIR);
  // An empty file still gives a present, empty value rather than none.
  EXPECT_EQ(context::AssetProvider(table).get("/empty.txt"), std::vector<std::uint8_t>{});

  ASSERT_EQ(table.page_hashes.size(), 2u);
  EXPECT_EQ(table.page_hashes[0].page, "/index.html");
  EXPECT_EQ(table.page_hashes[1].page, "/sub/index.html");
}

// app.js has CR LF line ends and one lone CR, which the hash keeps.
TEST(PackedFixtureTable, ScriptHashIsOverLfTextNotOverTheStoredCrLfBytes) {
  const AssetTable& table = fixture_asset_table();
  ASSERT_EQ(table.global_hashes.size(), 1u);
  EXPECT_EQ(table.global_hashes[0].source, "'sha256-OhHbJ05UeT87GIwt0/E70tKcm7faomn1/6GXlqXN130='");
  EXPECT_NE(table.global_hashes[0].source, "'sha256-KAh+JITzlY6sT8M2MrJ83xAMW+nMTLgbwlvooFotVUk='");
  const auto stored = context::AssetProvider(table).get("/app.js");
  // get returns an optional, and the assert stops the test before an empty one is dereferenced.
  ASSERT_TRUE(stored);
  // The first CR LF sits at offset 13, which shows the packer changes only the text it hashes and
  // not the bytes it serves.
  EXPECT_EQ(text_of(*stored).find("\r\n"), 13u) << "the stored bytes keep their CR LF";
}

}  // namespace
}  // namespace qiv::serving_test
