#include "tools/pack/table_writer.hpp"

#include <cstdio>
#include <vector>

#include "tools/pack/script_hash.hpp"

namespace qiv::pack {
namespace {

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A C++ string literal with the "sv" suffix, so any byte of a file name survives.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"sv";
}

// An array when there are items, else an empty span: C++ has no zero-length arrays.
std::string span_of(const std::string& type, const std::string& name,
                    const std::vector<std::string>& items, std::string& definitions) {
  if (items.empty()) return "std::span<const " + type + ">()";
  definitions += "constexpr " + type + " " + name + "[] = {\n";
  for (const std::string& item : items) definitions += "    " + item + ",\n";
  definitions += "};\n\n";
  return "std::span<const " + type + ">(" + name + ")";
}

}  // namespace

std::string write_table(std::span<const PackedFile> files, const TableSource& source) {
  std::string out;
  out += "// Generated at build time by tools/pack from the front-end folder. Do not edit.\n";
  out += "#include \"" + std::string(source.header) + "\"\n\n";
  out += "#include <cstdint>\n#include <span>\n#include <string_view>\n\n";
  out += "namespace {\n\nusing namespace std::literals;\nusing namespace qiv::context;\n\n";

  std::vector<std::string> entries;
  std::vector<std::string> script_hashes;
  std::vector<std::string> pages;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const PackedFile& file = files[i];
    const std::string name = "stream_" + std::to_string(i);
    out += "// " + std::to_string(file.text.size()) + " bytes decoded\n";
    out += "constexpr std::uint8_t " + name + "[" + std::to_string(file.brotli.size()) + "] = {";
    for (std::size_t b = 0; b < file.brotli.size(); ++b) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x,", file.brotli[b]);
      out += (b % 16 == 0 ? "\n    " : " ");
      out += hex;
    }
    out += "\n};\n\n";
    entries.push_back("{" + literal(file.key) + ", std::span<const std::uint8_t>(" + name + "), " +
                      std::to_string(file.text.size()) + "}");
    if (ends_with(file.key, ".js")) {
      script_hashes.push_back("{HashKind::script, " + literal(script_hash_source(file.text)) + "}");
    }
    if (ends_with(file.key, ".html")) {
      pages.push_back("{" + literal(file.key) + ", std::span<const PolicyHash>()}");
    }
  }

  std::string definitions;
  const std::string files_span = span_of("AssetEntry", "files", entries, definitions);
  const std::string hashes_span = span_of("PolicyHash", "global_hashes", script_hashes, definitions);
  const std::string pages_span = span_of("PageHashes", "page_hashes", pages, definitions);
  out += definitions;
  out += "constexpr AssetTable table{" + files_span + ", " + hashes_span + ", " + pages_span +
         "};\n\n}  // namespace\n\n";
  out += "const qiv::context::AssetTable& " + std::string(source.function) +
         "() { return table; }\n";
  return out;
}

}  // namespace qiv::pack
