// The pieces the file host is made of: paths and keys, text repair, types, policy text.

#include <gtest/gtest.h>

#include <string>

#include "framework/serving/asset_path.hpp"
#include "framework/serving/content_type.hpp"
#include "framework/serving/mime_sniffing.hpp"
#include "framework/serving/percent_decoding.hpp"
#include "framework/serving/policy_directives.hpp"
#include "framework/serving/reason_phrase.hpp"
#include "framework/serving/utf8_repair.hpp"
#include "tests/unit/serving/serving_support.hpp"

namespace qiv::serving_test {
namespace {

using namespace framework;
using namespace std::literals;

// file_path_of drops the leading '/' before percent-decoding, so "/%2fa%2Fb" keeps its decoded
// leading slash as "/a/b". It also drops one trailing '/' and replaces ill-formed UTF-8. Only ""
// and "/" become index.html; "//" leaves an empty path whose key is "/". asset_key_of then turns
// backslashes into '/', collapses repeated separators and "." segments, and keeps ".." and letter
// case.
TEST(AssetPath, RequestPathsBecomeFilePathsAndKeys) {
  const struct {
    const char* request_path;
    const char* file_path;
    const char* key;
  } cases[] = {
      {"", "index.html", "/index.html"},
      {"/", "index.html", "/index.html"},
      {"/style.css", "style.css", "/style.css"},
      {"/style.css/", "style.css", "/style.css"},
      {"/a/b//", "a/b/", "/a/b"},  // only one trailing '/' is dropped
      {"/%73tyle.css", "style.css", "/style.css"},
      {"/%2fa%2Fb", "/a/b", "/a/b"},
      {"/a%20b.js", "a b.js", "/a b.js"},
      {"/%zz%4", "%zz%4", "/%zz%4"},
      {"/caf%C3%A9", "caf\xC3\xA9", "/caf\xC3\xA9"},
      {"/%E9t%C3", "\xEF\xBF\xBDt\xEF\xBF\xBD", "/\xEF\xBF\xBDt\xEF\xBF\xBD"},
      {"/./a/./b", "./a/./b", "/a/b"},
      {"/../a/..", "../a/..", "/../a/.."},
      {"/a\\b\\\\c", "a\\b\\\\c", "/a/b/c"},
      {"//", "", "/"},
      {"/Index.HTML", "Index.HTML", "/Index.HTML"},
  };
  // SCOPED_TRACE labels each failure with the request path of its case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request_path);
    const std::string path = file_path_of(c.request_path);
    EXPECT_EQ(path, c.file_path);
    EXPECT_EQ(asset_key_of(path), c.key);
  }
}

// A prefix that could still begin a valid sequence counts as one run, as the cut four-byte and cut
// three-byte cases show. Bytes that no valid sequence could continue are each replaced alone, as
// the overlong, surrogate and out-of-range cases show.
TEST(Utf8Repair, ReplacesEachMaximalIllFormedRunWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\x80z", "a" + r + "z"},
      {"\xC0\x80", r + r},                // overlong lead is never valid
      {"\xE0\x80\x80", r + r + r},        // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},        // a surrogate
      {"\xF0\x9F\x98", r},                // cut four-byte sequence: one run
      {"\xF0\x9F\x98z", r + "z"},
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\xE2\x82", r},
      {"\xFF\xFE", r + r},
  };
  for (const auto& [input, repaired] : cases) {
    const auto bytes = bytes_of(input);
    EXPECT_EQ(repair_utf8(bytes), repaired) << input;
    // Validity and repair must agree: input counts as valid exactly when repair leaves it
    // unchanged.
    EXPECT_EQ(is_valid_utf8(bytes), input == repaired) << input;
  }
}

TEST(PercentDecoding, DecodesOnlyCompleteEscapes) {
  // Hex digits decode in either case and may yield '/' or NUL. The "s" literal keeps the embedded
  // '\0' inside the std::string.
  EXPECT_EQ(text_of(percent_decode("%41%62%2f%2F%00x")), "Ab//"s + '\0' + "x");
  // In "%%41" the first '%' is kept as text and the escape after it decodes. "%4", "%g1" and a
  // trailing '%' are incomplete or not hex, so they stay as text.
  EXPECT_EQ(text_of(percent_decode("%%41%4%g1%")), "%A%4%g1%");
}

TEST(MimeSniffing, RecognisesHtmlAsTheStandardDescribes) {
  const std::pair<std::string, bool> cases[] = {
      {"<!DOCTYPE html>", true},     {" \t\r\n\f<!doctype HTML>", true},
      {"<html lang=en>", true},      {"<HEAD>", true},
      {"<p>text", true},             {"<a href=x>", true},
      {"<!-- note -->", true},       {"<br>", true},
      {"<pre>", false},              {"<bx>", false},
      {"<p", false},                 {"\xEF\xBB\xBF<html>", false},  // a BOM is not blank
      {"x<html>", false},            {"<!DOCTYPE htm>", false},
  };
  // Only a text/html result counts as true; any other sniffed type, or none, counts as false.
  for (const auto& [content, html] : cases) {
    const auto type = sniff_mime_type(bytes_of(content));
    EXPECT_EQ(type == "text/html", html) << content;
  }
}

TEST(MimeSniffing, RecognisesCommonMagicNumbers) {
  // A tar archive is recognised by "ustar" at offset 257, so this case needs 300 bytes with that
  // text placed there.
  std::string tar(300, '\0');
  tar.replace(257, 5, "ustar");
  const std::pair<std::string, const char*> cases[] = {
      {"\x89PNG\r\n\x1A\n....", "image/png"},
      {"GIF89a..", "image/gif"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt "s, "audio/wav"},
      {"\0\0\0\x18" "ftypmp42\0\0\0\0mp41isom"s, "video/mp4"},
      {"\x1A\x45\xDF\xA3\x01\0\0\0\0\0\0\x1F\x42\x82\x84webm"s, "video/webm"},
      {"ID3\x04", "audio/mpeg"},
      {"wOF2....", "font/woff2"},
      {"%PDF-1.7", "application/pdf"},
      {"PK\x03\x04", "application/zip"},
      {"\x1F\x8B\x08\0"s, "application/gzip"},
      {tar, "application/x-tar"},
      {"\x7F" "ELF\x02", "application/x-executable"},
      {"MZ\x90\0"s, "application/vnd.microsoft.portable-executable"},
      {"\0asm\x01\0\0\0"s, "application/wasm"},
      {"  <?xml version=\"1.0\"?>", "text/xml"},
      {"#!/bin/sh\n", "text/x-shellscript"},
      {"\xEF\xBB\xBF" "body{}", "text/plain"},
  };
  for (const auto& [content, type] : cases) {
    EXPECT_EQ(sniff_mime_type(bytes_of(content)), type) << type;
  }
  // These inputs give no type: empty input, plain text, JSON, a RIFF container of unknown form and
  // an ftyp box whose brand is not recognised.
  for (const std::string& none : {""s, "body { color: red }"s, "\"use strict\";"s, "{\"a\":1}"s,
                                  "RIFF\0\0\0\0XXXX"s, "\0\0\0\x18" "ftypqt  "s}) {
    EXPECT_FALSE(sniff_mime_type(bytes_of(none))) << none;
  }
}

// The cases show the order. A sniffed type wins, except text/plain and anything for .svg.
// Otherwise the lower-case ending after the last dot picks the type. No ending, or one that is not
// recognised such as "css/b", gives text/html, while .bin gives application/octet-stream.
TEST(ContentType, SniffsFirstThenGoesByTheEndingAfterTheLastDot) {
  const struct {
    const char* path;
    std::string content;
    const char* type;
  } cases[] = {
      {"style.css", "body{}", "text/css"},
      {"a.less", "", "text/css"},
      {"script.js", "\"use strict\";", "text/javascript"},
      {"m.mjs", "", "text/javascript"},
      {"index.html", "<!DOCTYPE html>", "text/html"},
      {"missing.js", "<!DOCTYPE html>", "text/html"},     // the fallback page
      {"style.css", "\xEF\xBB\xBF" "body{}", "text/css"},  // text/plain counts as no match
      {"d.json", "{}", "application/json"},
      {"d.jsonld", "{}", "application/ld+json"},
      {"f.ico", "", "image/vnd.microsoft.icon"},
      {"f.ico", "\x89PNG\r\n\x1A\n", "image/png"},
      {"notes.txt", "hi", "text/plain"},
      {"pic.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},  // never sniffed
      {"pic.svg", "<html>", "image/svg+xml"},
      {"a.css/b", "x", "text/html"},  // the ending is "css/b"
      {"v1.2/app", "x", "text/html"},
      {"SCRIPT.JS", "x", "text/html"},  // endings are lower case only
      {"noending", "x", "text/html"},
      {"data.bin", "x", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(content_type_of(c.path, bytes_of(c.content)), c.type) << c.path << " " << c.content;
  }
}

TEST(PolicyDirectives, ParsesAndWritesThePolicyText) {
  // Parsing trims blanks and skips empty directives. A repeated name replaces the earlier sources
  // but keeps its first position, so "script-src b c" is written second.
  const auto parsed = PolicyDirectives::parse(
      " default-src  'self' ;script-src a;;img-src data:\t'self'; script-src b c ; upgrade-insecure-requests");
  // There are four entries, not five, because the two script-src directives become one.
  ASSERT_EQ(parsed.entries().size(), 4u);
  EXPECT_EQ(parsed.write(),
            "default-src 'self'; script-src b c; img-src data: 'self'; upgrade-insecure-requests");
  EXPECT_EQ(PolicyDirectives::parse("").write(), "");

  PolicyDirectives added = PolicyDirectives::parse("default-src 'self'");
  // directive() gives the named entry by reference and adds it at the end when it is absent, so a
  // push edits the policy in place.
  added.directive("script-src").sources.push_back("'self'");
  added.directive("default-src").sources.push_back("x");
  EXPECT_EQ(added.write(), "default-src 'self' x; script-src 'self'");
}

TEST(ReasonPhrase, StandardPhrasesAndOkForTheRest) {
  EXPECT_EQ(reason_phrase(200), "OK");
  EXPECT_EQ(reason_phrase(400), "Bad Request");
  EXPECT_EQ(reason_phrase(404), "Not Found");
  EXPECT_EQ(reason_phrase(500), "Internal Server Error");
  // A code with no listed phrase gets "OK", even one out of range such as -1.
  EXPECT_EQ(reason_phrase(299), "OK");
  EXPECT_EQ(reason_phrase(-1), "OK");
}

}  // namespace
}  // namespace qiv::serving_test
