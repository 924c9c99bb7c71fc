/*
 * Picks a served file's content type. The type sniffed from its bytes wins unless it is plain text
 * or the path ends in ".svg"; otherwise the ending is looked up in a fixed table.
 */
#include "framework/serving/content_type.hpp"

#include <array>
#include <utility>

#include "framework/serving/mime_sniffing.hpp"

namespace qiv::framework {
namespace {

using namespace std::literals;

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types_by_ending = {{
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

std::string_view type_by_ending(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A path with no dot is served as HTML.
  if (dot == std::string_view::npos) return "text/html";
  const std::string_view ending = path.substr(dot + 1);
  for (const auto& [known, type] : types_by_ending) {
    if (known == ending) return type;
  }
  // An ending missing from the table is also HTML; the comparison is case-sensitive, so "CSS"
  // misses.
  return "text/html";
}

}  // namespace

std::string_view content_type_of(std::string_view path, std::span<const std::uint8_t> content) {
  if (!path.ends_with(".svg")) {
    const auto sniffed = sniff_mime_type(content);
    // A "text/plain" sniff falls through to the table, so a ".css" file whose bytes sniff as plain
    // text gets "text/css".
    if (sniffed && *sniffed != "text/plain") return *sniffed;
  }
  return type_by_ending(path);
}

}  // namespace qiv::framework
