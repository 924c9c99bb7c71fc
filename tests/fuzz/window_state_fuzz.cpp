// The window-state file's reader under fuzzing: any bytes are accepted whole or refused whole,
// never crash it, a table it accepts is written and read back unchanged, and it accepts exactly
// what a small reference reader of the file's rules accepts, with the same table.
//
// The reference is written apart from the reader and shares nothing with it: a plain recursive
// descent over the whole text by JSON's grammar (RFC 8259), with the file's rules applied as it
// goes. It is slow and simple on purpose.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/components/window_state_reader.hpp"
#include "framework/components/window_state_writer.hpp"

namespace {

using qiv::framework::WindowRestoreRecord;
using qiv::framework::WindowRestoreStore;

// A number as the text wrote it: whether it is a whole number (no fraction, no exponent), and
// then its value when that fits in 64 bits.
struct Number {
  // Set only when the number has no fraction and no exponent. `fits` and `value` are filled in
  // only when this is true.
  bool whole = false;
  bool fits = false;
  std::int64_t value = 0;
};

// One reader per text: `at_` only moves forward, so read() gives a meaningful answer only on its
// first call.
class ReferenceReader {
 public:
  explicit ReferenceReader(std::string_view text) : text_(text) {}

  // Expects one object that maps labels to records, with nothing but white space around it. Any
  // error anywhere makes the whole result empty, even after records were already stored.
  std::optional<WindowRestoreStore> read() {
    WindowRestoreStore table;
    white_space();
    if (!take('{')) return std::nullopt;
    white_space();
    if (!take('}')) {
      for (;;) {
        white_space();
        auto label = string();
        if (!label) return std::nullopt;
        white_space();
        if (!take(':')) return std::nullopt;
        white_space();
        auto record = this->record();
        if (!record) return std::nullopt;
        table[*label] = *record;  // the later of two records of one label wins
        white_space();
        if (take('}')) break;
        if (!take(',')) return std::nullopt;
      }
    }
    white_space();
    if (at_ != text_.size()) return std::nullopt;  // only white space after the table
    return table;
  }

 private:
  // The position in this list is the field index used by field(). Indices 0 and 1 are the unsigned
  // sizes, 2 to 5 the signed positions, and 6 to 9 the flags.
  static constexpr const char* names[10] = {"width",  "height",    "x",       "y",         "prev_x",
                                            "prev_y", "maximized", "visible", "decorated", "fullscreen"};

  bool more() const { return at_ < text_.size(); }
  // Past the end this returns 0, which matches no character any caller looks for. Callers can
  // therefore peek without first calling more().
  unsigned char peek() const { return more() ? static_cast<unsigned char>(text_[at_]) : 0; }
  bool take(char c) {
    if (!more() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // substr clamps at the end, so a short tail such as "tr" simply fails the comparison.
  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // Only JSON's four white-space characters count. Form feed or a non-breaking space ends the
  // skip, and the parse then fails on them.
  void white_space() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  // Standard UTF-8 encoding by code point size. For example, U+00E9 becomes 0xC3 0xA9. Surrogate
  // halves never reach here, because string() pairs or refuses them first.
  static void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Reads exactly four hex digits of either case. A short tail or any other character refuses the
  // number, and the parse that called it is abandoned.
  std::optional<std::uint32_t> hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9') code |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') code |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') code |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return std::nullopt;
    }
    return code;
  }

  // One well-formed UTF-8 sequence of two to four bytes (Unicode's table of well-formed
  // sequences: no overlong forms, no surrogates, nothing above U+10FFFF), copied to `out`.
  bool utf8_sequence(std::string& out) {
    const unsigned char lead = peek();
    int trail = 0;
    // Only E0, ED, F0 and F4 narrow the first trailing byte. For example, E0 needs A0 to BF, which
    // refuses overlong three-byte forms. Every later trailing byte must be 80 to BF.
    unsigned char low = 0x80, high = 0xBF;  // the range of the first trailing byte
    if (lead >= 0xC2 && lead <= 0xDF) trail = 1;
    else if (lead == 0xE0) trail = 2, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) trail = 2;
    else if (lead == 0xED) trail = 2, high = 0x9F;
    else if (lead >= 0xEE && lead <= 0xEF) trail = 2;
    else if (lead == 0xF0) trail = 3, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) trail = 3;
    else if (lead == 0xF4) trail = 3, high = 0x8F;
    else return false;
    out += static_cast<char>(lead);
    ++at_;
    for (int i = 0; i < trail; ++i) {
      const unsigned char c = peek();
      // A missing trailing byte reads as 0, which is below every allowed low bound, so a sequence
      // cut off at the end is refused.
      if (!more() || c < (i == 0 ? low : 0x80) || c > (i == 0 ? high : 0xBF)) return false;
      out += static_cast<char>(c);
      ++at_;
    }
    return true;
  }

  // Decodes a JSON string into UTF-8. It refuses raw control bytes below 0x20, malformed UTF-8,
  // unknown escapes and unpaired surrogate halves.
  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    for (;;) {
      if (!more()) return std::nullopt;
      const unsigned char c = peek();
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c < 0x20) return std::nullopt;
      if (c >= 0x80) {
        if (!utf8_sequence(out)) return std::nullopt;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (!more()) return std::nullopt;
      const char escape = text_[at_++];
      switch (escape) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto code = hex4();
          if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) return std::nullopt;  // a lone low half
          if (*code >= 0xD800 && *code <= 0xDBFF) {
            // A high half needs its low half at once.
            if (!take('\\') || !take('u')) return std::nullopt;
            auto low_half = hex4();
            if (!low_half || *low_half < 0xDC00 || *low_half > 0xDFFF) return std::nullopt;
            code = 0x10000 + ((*code - 0xD800) << 10) + (*low_half - 0xDC00);
          }
          append_utf8(out, *code);
          break;
        }
        default: return std::nullopt;
      }
    }
  }

  static bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

  // Follows JSON's number grammar exactly. A leading '+', a bare '.', and "1." are all refused.
  std::optional<Number> number() {
    Number number;
    const bool negative = take('-');
    if (!digit(peek())) return std::nullopt;
    const std::size_t digits_from = at_;
    // A leading zero ends the integer part. For "01", number() returns 0 with "1" left over, and
    // the caller then fails on the '1'.
    if (peek() == '0') {
      ++at_;
    } else {
      while (digit(peek())) ++at_;
    }
    const std::string_view digits = text_.substr(digits_from, at_ - digits_from);
    number.whole = true;
    if (take('.')) {
      number.whole = false;
      if (!digit(peek())) return std::nullopt;
      while (digit(peek())) ++at_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      number.whole = false;
      // The exponent may have one sign, '+' or '-', and at least one digit must follow.
      if (!take('+')) take('-');
      if (!digit(peek())) return std::nullopt;
      while (digit(peek())) ++at_;
    }
    // Nineteen digits always fit; every field's range is far inside that.
    if (number.whole && digits.size() <= 18) {
      // Eighteen digits stay below 10^18, so the loop cannot overflow int64. A longer whole number
      // stays `fits` false. Since leading zeros are impossible, it would be at least 10^18,
      // outside every field's range anyway.
      std::int64_t value = 0;
      for (const char c : digits) value = value * 10 + (c - '0');
      number.fits = true;
      number.value = negative ? -value : value;
    }
    return number;
  }

  // Any JSON value, read past.
  bool skip_value() {
    // Checks the full grammar of the skipped value, with no recursion limit. A malformed value
    // inside an unknown member still refuses the whole text.
    white_space();
    const unsigned char c = peek();
    if (c == '"') return string().has_value();
    if (c == '-' || digit(c)) return number().has_value();
    if (take_word("true") || take_word("false") || take_word("null")) return true;
    if (take('[')) {
      white_space();
      if (take(']')) return true;
      for (;;) {
        if (!skip_value()) return false;
        white_space();
        if (take(']')) return true;
        if (!take(',')) return false;
      }
    }
    if (take('{')) {
      white_space();
      if (take('}')) return true;
      for (;;) {
        white_space();
        if (!string()) return false;
        white_space();
        if (!take(':') || !skip_value()) return false;
        white_space();
        if (take('}')) return true;
        if (!take(',')) return false;
      }
    }
    return false;
  }

  // The value of field `index` into the record.
  bool field(std::size_t index, WindowRestoreRecord& record) {
    white_space();
    // Indices 6 to 9 take only the literals true or false. A number or null for a flag is refused.
    if (index >= 6) {
      bool flag;
      if (take_word("true")) flag = true;
      else if (take_word("false")) flag = false;
      else return false;
      bool* flags[4] = {&record.maximized, &record.visible, &record.decorated, &record.fullscreen};
      *flags[index - 6] = flag;
      return true;
    }
    if (peek() != '-' && !digit(peek())) return false;
    const auto number = this->number();
    // A fraction or an exponent is refused even when its value is whole. For example, 1.0 and 1e2
    // fail here.
    if (!number || !number->whole || !number->fits) return false;
    const std::int64_t value = number->value;
    if (index < 2) {
      // The range is that of uint32. For example, a width of -1 or of 4294967296 refuses the text.
      if (value < 0 || value > 4294967295LL) return false;
      (index == 0 ? record.width : record.height) = static_cast<std::uint32_t>(value);
      return true;
    }
    // The range is that of int32. Positions may be negative, for example x: -1920.
    if (value < -2147483648LL || value > 2147483647LL) return false;
    std::int32_t* positions[4] = {&record.x, &record.y, &record.prev_x, &record.prev_y};
    *positions[index - 2] = static_cast<std::int32_t>(value);
    return true;
  }

  // A record is either an array of the ten values in names order, or an object that names each of
  // the ten exactly once. Unknown members are allowed only in the object form.
  std::optional<WindowRestoreRecord> record() {
    WindowRestoreRecord record;
    if (take('[')) {
      // The ten values in field order, and nothing else.
      for (std::size_t index = 0; index < 10; ++index) {
        white_space();
        if (index > 0 && !take(',')) return std::nullopt;
        if (!field(index, record)) return std::nullopt;
      }
      white_space();
      if (!take(']')) return std::nullopt;
      return record;
    }
    if (!take('{')) return std::nullopt;
    // Records which of the ten fields were seen, so that repeats are refused and missing fields
    // are caught at the end.
    bool seen[10] = {};
    white_space();
    if (!take('}')) {
      for (;;) {
        white_space();
        const auto name = string();
        if (!name) return std::nullopt;
        white_space();
        if (!take(':')) return std::nullopt;
        // 10 means the name matched none of the ten fields.
        std::size_t index = 10;
        for (std::size_t i = 0; i < 10; ++i) {
          if (*name == names[i]) index = i;
        }
        if (index == 10) {
          if (!skip_value()) return std::nullopt;  // another member: any value, dropped
        } else {
          // A field named twice is refused, while a label repeated in the outer table is accepted.
          if (seen[index]) return std::nullopt;
          seen[index] = true;
          if (!field(index, record)) return std::nullopt;
        }
        white_space();
        if (take('}')) break;
        if (!take(',')) return std::nullopt;
      }
    }
    // An object that lacks any one of the ten fields is refused, including the empty object {}.
    for (const bool one : seen) {
      if (!one) return std::nullopt;
    }
    return record;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Prints the whole input with the reason before aborting, so the failing case can be seen in the
// fuzzer's log.
[[noreturn]] void disagree(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s on %zu bytes: %.*s\n", what, text.size(), static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace

// Three checks in order. First, both readers must agree on accepting or refusing. Second, an
// accepted text must give equal tables. Third, that table must survive being written and read
// again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto table = qiv::framework::read_window_state(text);
  const auto expected = ReferenceReader(text).read();
  // On disagreement exactly one side has a table, and the message names which side accepted.
  if (table.has_value() != expected.has_value()) {
    disagree(table ? "the reader accepts what the reference refuses" : "the reader refuses what the reference accepts",
             text);
  }
  if (!table) return 0;
  // Both tables are present here, since the acceptance check above has passed.
  if (*table != *expected) disagree("the reader's table differs from the reference's", text);
  // The round trip checks the writer against the reader, not against the reference. Its text is
  // never compared with the input, only the table read back from it.
  const auto again = qiv::framework::read_window_state(qiv::framework::window_state_text(*table));
  if (!again || *again != *table) disagree("the written table does not read back", text);
  return 0;
}
