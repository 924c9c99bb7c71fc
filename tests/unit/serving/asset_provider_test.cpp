// Reading the packed files: exact keys, piecewise decoding, broken streams, policy hashes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/asset_provider.hpp"
#include "context/packed_asset_table.hpp"
#include "tests/unit/serving/serving_support.hpp"

namespace qiv::serving_test {
namespace {

using context::AssetEntry;
using context::AssetProvider;
using context::AssetTable;
using context::HashKind;
using context::PageHashes;
using context::PolicyHash;

TEST(AssetProvider, GetsEachFileByItsExactKeyOnly) {
  const AssetProvider assets(context::packed_asset_table());
  const auto page = assets.get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, read_file(QIV_WEB_DIR "/index.html"));
  // rfind from position 0 can only match at the start, so this checks that the page begins with
  // the doctype.
  EXPECT_EQ(text_of(*page).rfind("<!DOCTYPE html>", 0), 0u);

  // Keys are not normalised: a change of case, a missing or doubled leading slash, a trailing
  // slash, a shortened ending, the empty key and the bare root all miss.
  for (const char* key : {"/Index.html", "/INDEX.HTML", "index.html", "/index.htm", "/index.html/",
                          "//index.html", "", "/", "/missing.js"}) {
    EXPECT_FALSE(assets.get(key)) << '"' << key << '"';
  }
}

TEST(AssetProvider, IteratesTheStoredStreamsInTableOrder) {
  const AssetTable& table = context::packed_asset_table();
  const AssetProvider assets(table);
  ASSERT_EQ(assets.iterate().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(assets.iterate()[i].key, table.files[i].key);
    // Comparing data pointers shows that iterate hands out views over the table's own storage.
    EXPECT_EQ(assets.iterate()[i].bytes.data(), table.files[i].bytes.data()) << "borrowed, not copied";
  }
}

// Streams of many input and output pieces, and streams that must not decode.
TEST(AssetProvider, DecodesLongStreamsAndRefusesBrokenOnes) {
  std::string text;
  // Builds a comma-separated list of numbers until it reaches 300,000 characters, so the
  // compressed stream spans several 4096-byte input pieces.
  for (int i = 0; text.size() < 300'000; ++i) text += std::to_string(i * 7919 % 104729) + ",";
  const auto stream = brotli(text);
  ASSERT_GT(stream.size(), 3 * 4096u) << "the input must span several pieces";

  // Each variant below must fail as a whole: a stream missing its last 10 bytes, one with a byte
  // after its end, one with a middle byte inverted, bytes that are not a stream, and an empty
  // input.
  const std::vector<std::uint8_t> cut(stream.begin(), stream.end() - 10);
  std::vector<std::uint8_t> trailing = stream;
  trailing.push_back(0);
  std::vector<std::uint8_t> flipped = stream;
  flipped[flipped.size() / 2] ^= 0xFF;
  const std::vector<std::uint8_t> garbage = bytes_of("not a brotli stream at all");
  const std::vector<std::uint8_t> nothing;

  const AssetEntry files[] = {
      {"/long.txt", stream}, {"/cut", cut},         {"/trailing", trailing},
      {"/flipped", flipped}, {"/garbage", garbage}, {"/nothing", nothing},
  };
  // A table with no global hashes and no pages, built from these entries alone.
  const AssetProvider assets(AssetTable{files, {}, {}});

  const auto long_text = assets.get("/long.txt");
  ASSERT_TRUE(long_text);
  EXPECT_EQ(text_of(*long_text), text);
  for (const char* key : {"/cut", "/trailing", "/flipped", "/garbage", "/nothing"}) {
    EXPECT_FALSE(assets.get(key)) << key;
  }
}

// The recorded decoded length only sizes the buffer: a record that is wrong, or missing,
// still gives the file's bytes exactly.
TEST(AssetProvider, DecodesWhateverTheRecordedLengthSays) {
  for (const AssetEntry& entry : context::packed_asset_table().files) {
    const auto bytes = AssetProvider(context::packed_asset_table()).get(entry.key);
    ASSERT_TRUE(bytes) << entry.key;
    EXPECT_EQ(bytes->size(), entry.decoded_size) << "the packer records the decoded length";
    // The recorded length, an entry's third field, is replaced by 0, 1, half and three times the
    // real size; for a 1000-byte file that is 0, 1, 500 and 3000, and each must give the same
    // bytes.
    for (std::size_t recorded : {std::size_t{0}, std::size_t{1}, entry.decoded_size / 2,
                                 entry.decoded_size * 3}) {
      const AssetEntry files[] = {{entry.key, entry.bytes, recorded}};
      EXPECT_EQ(AssetProvider(AssetTable{files, {}, {}}).get(entry.key), bytes)
          << entry.key << " recorded as " << recorded;
    }
  }
}

TEST(AssetProvider, PolicyHashesGiveTheGlobalEntriesThenThePagesOwn) {
  const AssetProvider packed(context::packed_asset_table());
  // Each key gets the one global script hash, whether or not it is a page and even when it is
  // absent from the table.
  for (const char* key : {"/index.html", "/style.css", "/not-a-page.html"}) {
    const auto hashes = packed.policy_hashes(key);
    ASSERT_EQ(hashes.size(), 1u) << key;
    EXPECT_EQ(hashes[0].kind, HashKind::script);
    EXPECT_EQ(hashes[0].source, context::packed_asset_table().global_hashes[0].source);
  }

  const PolicyHash global[] = {{HashKind::script, "'sha256-global'"}};
  const PolicyHash own[] = {{HashKind::style, "'sha256-own-style'"},
                            {HashKind::script, "'sha256-own-script'"}};
  // /a.html has two own hashes and /b.html none; the global entry comes first, then the page's own
  // in their listed order.
  const PageHashes pages[] = {{"/a.html", own}, {"/b.html", {}}};
  const AssetProvider assets(AssetTable{{}, global, pages});

  const auto a = assets.policy_hashes("/a.html");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].source, "'sha256-global'");
  EXPECT_EQ(a[1].source, "'sha256-own-style'");
  EXPECT_EQ(a[2].source, "'sha256-own-script'");
  EXPECT_EQ(assets.policy_hashes("/b.html").size(), 1u);
  // Differing only in case, /A.html matches no page and gets the global entry alone.
  EXPECT_EQ(assets.policy_hashes("/A.html").size(), 1u) << "page keys are exact too";
}

}  // namespace
}  // namespace qiv::serving_test
