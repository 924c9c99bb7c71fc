/*
 * Guesses a content type from at most the first 1445 bytes of a resource by trying signatures in a
 * fixed order, returning the first match. The order is HTML tags after leading blanks, an XML
 * declaration, the magic-number table, then the RIFF, AIFF, MP4 and EBML container rules. Pattern
 * tests go through has_at or its case-folding twin, which refuse to read past the span, so short
 * or empty input matches nothing. Every returned view points at a string literal, so it outlives
 * the content passed in.
 */
#include "framework/serving/mime_sniffing.hpp"

#include <algorithm>
#include <array>

namespace qiv::framework {
namespace {

using Bytes = std::span<const std::uint8_t>;
using namespace std::literals;

// Sniffers look at no more than this many bytes (the standard's resource header).
constexpr std::size_t header_limit = 1445;

// The five HTML whitespace bytes; vertical tab (0x0B) is not among them.
bool is_blank(std::uint8_t b) { return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20; }

bool has_at(Bytes bytes, std::size_t offset, std::string_view pattern) {
  // The size test runs first so std::equal never reads past the span, and an offset beyond the end
  // simply fails. Pattern chars are compared as unsigned bytes, so an escape such as \xFF matches
  // byte 0xFF and not a negative char.
  return bytes.size() >= offset + pattern.size() &&
         std::equal(pattern.begin(), pattern.end(), bytes.begin() + offset,
                    [](char p, std::uint8_t b) { return static_cast<std::uint8_t>(p) == b; });
}

bool has_at_ignoring_case(Bytes bytes, std::size_t offset, std::string_view upper) {
  return bytes.size() >= offset + upper.size() &&
         std::equal(upper.begin(), upper.end(), bytes.begin() + offset, [](char p, std::uint8_t b) {
           // Only the input byte is folded from a-z to A-Z, so the pattern must already be upper
           // case. Its non-letters such as '<', '!' or '1' must match exactly; for example "<hTmL"
           // folds to "<HTML".
           return (b >= 'a' && b <= 'z' ? b - 0x20 : b) == static_cast<std::uint8_t>(p);
         });
}

// An empty or all-blank span gives its own size, and every has_at at that offset then fails.
std::size_t leading_blanks(Bytes bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && is_blank(bytes[i])) ++i;
  return i;
}

// The tags of the standard's "scriptable" HTML rows, each to be followed by ' ' or '>'.
constexpr std::array html_tags = {
    "<!DOCTYPE HTML"sv, "<HTML"sv, "<HEAD"sv, "<SCRIPT"sv, "<IFRAME"sv, "<H1"sv,
    "<DIV"sv,           "<FONT"sv, "<TABLE"sv, "<A"sv,     "<STYLE"sv,  "<TITLE"sv,
    "<B"sv,             "<BODY"sv, "<BR"sv,    "<P"sv,     "<!--"sv,
};

bool is_html(Bytes bytes) {
  const std::size_t start = leading_blanks(bytes);
  return std::any_of(html_tags.begin(), html_tags.end(), [&](std::string_view tag) {
    // The byte after the tag must exist and be a space or '>'. So "<a>" and "<a href" match the
    // "<A" row while "<abbr>" does not, and content ending right after "<html" is not HTML.
    const std::size_t end = start + tag.size();
    return has_at_ignoring_case(bytes, start, tag) && end < bytes.size() &&
           (bytes[end] == ' ' || bytes[end] == '>');
  });
}

// One table row: when pattern appears offset bytes into the content, type is the answer.
struct Magic {
  std::size_t offset;
  std::string_view pattern;
  std::string_view type;
};

// Checked in order; the first match wins.
constexpr std::array magic_numbers = {
    // documents
    Magic{0, "%PDF-"sv, "application/pdf"sv},
    Magic{0, "%!PS-Adobe-"sv, "application/postscript"sv},
    Magic{0, "{\\rtf"sv, "application/rtf"sv},
    Magic{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"sv},
    Magic{0, "SQLite format 3\0"sv, "application/vnd.sqlite3"sv},
    // byte-order marks: text of some kind
    Magic{0, "\xFE\xFF"sv, "text/plain"sv},
    Magic{0, "\xFF\xFE"sv, "text/plain"sv},
    Magic{0, "\xEF\xBB\xBF"sv, "text/plain"sv},
    // images
    Magic{0, "\x00\x00\x01\x00"sv, "image/x-icon"sv},
    Magic{0, "\x00\x00\x02\x00"sv, "image/x-icon"sv},
    Magic{0, "BM"sv, "image/bmp"sv},
    Magic{0, "GIF87a"sv, "image/gif"sv},
    Magic{0, "GIF89a"sv, "image/gif"sv},
    Magic{0, "\x89PNG\r\n\x1A\n"sv, "image/png"sv},
    Magic{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Magic{0, "II*\0"sv, "image/tiff"sv},
    Magic{0, "MM\0*"sv, "image/tiff"sv},
    // audio and video
    Magic{0, "ID3"sv, "audio/mpeg"sv},
    Magic{0, "OggS\0"sv, "application/ogg"sv},
    Magic{0, "MThd\0\0\0\x06"sv, "audio/midi"sv},
    Magic{0, "fLaC"sv, "audio/flac"sv},
    // fonts
    Magic{0, "\x00\x01\x00\x00"sv, "font/ttf"sv},
    Magic{0, "OTTO"sv, "font/otf"sv},
    Magic{0, "ttcf"sv, "font/collection"sv},
    Magic{0, "wOFF"sv, "font/woff"sv},
    Magic{0, "wOF2"sv, "font/woff2"sv},
    // archives
    Magic{0, "\x1F\x8B\x08"sv, "application/gzip"sv},
    Magic{0, "PK\x03\x04"sv, "application/zip"sv},
    Magic{0, "Rar!\x1A\x07"sv, "application/vnd.rar"sv},
    Magic{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"sv},
    Magic{0, "BZh"sv, "application/x-bzip2"sv},
    Magic{0, "\xFD" "7zXZ\0"sv, "application/x-xz"sv},
    Magic{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"sv},
    Magic{257, "ustar"sv, "application/x-tar"sv},
    // executables
    Magic{0, "MZ"sv, "application/vnd.microsoft.portable-executable"sv},
    Magic{0, "\x7F" "ELF"sv, "application/x-executable"sv},
    Magic{0, "\xFE\xED\xFA\xCE"sv, "application/x-mach-binary"sv},
    Magic{0, "\xFE\xED\xFA\xCF"sv, "application/x-mach-binary"sv},
    Magic{0, "\xCE\xFA\xED\xFE"sv, "application/x-mach-binary"sv},
    Magic{0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"sv},
    Magic{0, "\0asm"sv, "application/wasm"sv},
    // scripts
    Magic{0, "#!"sv, "text/x-shellscript"sv},
};

// RIFF containers name their format at offset 8.
std::optional<std::string_view> riff_type(Bytes bytes) {
  // RIFF with an unlisted form at offset 8 gives none, and sniff_mime_type goes on to its later
  // rules.
  if (!has_at(bytes, 0, "RIFF")) return std::nullopt;
  if (has_at(bytes, 8, "WEBPVP")) return "image/webp"sv;
  if (has_at(bytes, 8, "WAVE")) return "audio/wav"sv;
  if (has_at(bytes, 8, "AVI ")) return "video/x-msvideo"sv;
  return std::nullopt;
}

// The standard's MP4 rule: an "ftyp" box whose major or a compatible brand starts with "mp4".
bool is_mp4(Bytes bytes) {
  if (bytes.size() < 12) return false;
  // The first four bytes are the ftyp box's size, read big-endian: bytes 00 00 00 18 give 24.
  const std::size_t box = std::size_t{bytes[0]} << 24 | std::size_t{bytes[1]} << 16 |
                          std::size_t{bytes[2]} << 8 | bytes[3];
  // The box must hold at least size, type and major brand (12 bytes), lie within the bytes seen,
  // and end on a 4-byte brand slot.
  if (box < 12 || box > bytes.size() || box % 4 != 0 || !has_at(bytes, 4, "ftyp")) return false;
  if (has_at(bytes, 8, "mp4")) return true;
  // Compatible brands sit every 4 bytes from 16, after the minor version at 12. With a box of 24
  // the slots at 16 and 20 are checked, since only the three bytes "mp4" must fit (20 + 3 <= 24).
  for (std::size_t at = 16; at + 3 <= box; at += 4) {
    if (has_at(bytes, at, "mp4")) return true;
  }
  return false;
}

// Matroska's EBML header names its document type; WebM is the web's form of it.
std::optional<std::string_view> ebml_type(Bytes bytes) {
  if (!has_at(bytes, 0, "\x1A\x45\xDF\xA3")) return std::nullopt;
  // The document type may sit anywhere in the first 64 bytes; "webm" is looked for before
  // "matroska".
  const Bytes head = bytes.first(std::min<std::size_t>(bytes.size(), 64));
  auto contains = [&](std::string_view word) {
    return std::search(head.begin(), head.end(), word.begin(), word.end(),
                       [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); }) !=
           head.end();
  };
  if (contains("webm")) return "video/webm"sv;
  if (contains("matroska")) return "video/x-matroska"sv;
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> sniff_mime_type(Bytes content) {
  // Cutting at the header limit caps every scan while keeping the tar row at offset 257 reachable.
  const Bytes bytes = content.first(std::min(content.size(), header_limit));
  // HTML is checked before everything else; its tags may follow leading blanks, which the magic
  // rows never skip.
  if (is_html(bytes)) return "text/html"sv;
  // The XML declaration is matched case-sensitively, after the same leading blanks as HTML.
  if (has_at(bytes, leading_blanks(bytes), "<?xml")) return "text/xml"sv;
  // Rows are tried in table order, so an earlier row shadows any later one that shares its opening
  // bytes.
  for (const Magic& magic : magic_numbers) {
    if (has_at(bytes, magic.offset, magic.pattern)) return magic.type;
  }
  if (auto type = riff_type(bytes)) return type;
  // AIFF has the same layout as RIFF: the container word at 0 and the form type at offset 8.
  if (has_at(bytes, 0, "FORM") && has_at(bytes, 8, "AIFF")) return "audio/aiff"sv;
  if (is_mp4(bytes)) return "video/mp4"sv;
  // EBML is the last rule, so its none is the overall none.
  return ebml_type(bytes);
}

}  // namespace qiv::framework
