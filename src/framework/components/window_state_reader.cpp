#include "framework/components/window_state_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace qiv::framework {
namespace {

// nlohmann's SAX parser over the buffered source: it never holds more of the file than one
// buffer, and it checks the grammar, the UTF-8 of strings and that only white space follows
// the top-level value. The handler below refuses everything else the file may not hold.
class BufferedInput {
 public:
  explicit BufferedInput(const ByteSource& source) : source_(source) {}

  // False at the end, on a failed read or a NUL byte (then `failed` is set).
  bool advance() {
    if (++pending_at_ < pending_.size()) {
      current_ = pending_[pending_at_];
      return true;
    }
    pending_.clear();
    pending_at_ = 0;
    char c;
    if (!next_byte(c)) return false;
    if (!in_string_ && (c == '-' || is_digit(c))) {
      take_number(c);
    } else {
      follow_strings(c);
      pending_.assign(1, c);
    }
    current_ = pending_[0];
    return true;
  }
  const char& current() const { return current_; }
  bool failed() const { return failed_; }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool in_number(char c) { return is_digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

  // Whether the text is a JSON number with neither fraction nor exponent and at most 19 digits:
  // one that the parser reads exactly into 64 bits.
  static bool short_whole_number(const std::string& text) {
    const std::size_t digits_from = text[0] == '-' ? 1 : 0;
    const std::size_t digits = text.size() - digits_from;
    if (digits == 0 || digits > 19) return false;
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits_from), text.end(), is_digit)) return false;
    return text[digits_from] != '0' || digits == 1;
  }

  // Whether the text is a JSON number at all (RFC 8259's grammar).
  static bool json_number(const std::string& text) {
    std::size_t at = text[0] == '-' ? 1 : 0;
    auto digits = [&] {
      const std::size_t from = at;
      while (at < text.size() && is_digit(text[at])) ++at;
      return at > from;
    };
    if (at < text.size() && text[at] == '0') {
      ++at;
    } else if (!digits()) {
      return false;
    }
    if (at < text.size() && text[at] == '.' && (++at, !digits())) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      ++at;
      if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
      if (!digits()) return false;
    }
    return at == text.size();
  }

  // A number outside strings, read whole. The parser refuses one beyond the range of a double
  // (1e400, or an integer of hundreds of digits), though JSON allows it and a member of another
  // name may hold it. No field takes a fraction, an exponent or more than ten digits, so every
  // such number is handed on as the fraction 0.5 instead: a field still refuses it, and another
  // member's value is dropped as before. A text that is no number is handed on as it is, for the
  // parser to refuse.
  void take_number(char first) {
    pending_.assign(1, first);
    char c;
    bool more = false;
    while ((more = next_byte(c)) && in_number(c)) pending_ += c;
    if (!short_whole_number(pending_) && json_number(pending_)) pending_ = "0.5";
    if (more) {
      follow_strings(c);
      pending_ += c;
    }
  }

  // Keeps track of whether the next byte lies inside a string.
  void follow_strings(char c) {
    if (!in_string_) {
      in_string_ = c == '"';
    } else if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      in_string_ = false;
    }
  }

  bool next_byte(char& c) {
    if (++position_ >= length_ && !fill()) return false;
    c = buffer_[position_];
    return true;
  }

  bool fill() {
    if (finished_) return false;
    const std::ptrdiff_t got = source_(buffer_.data(), buffer_.size());
    if (got <= 0) {
      finished_ = true;
      failed_ = got < 0;
      return false;
    }
    length_ = static_cast<std::size_t>(got);
    position_ = 0;
    // The parser takes a NUL byte for the end of its input; JSON has no place for one, so a
    // file holding one is refused rather than read up to it.
    if (std::memchr(buffer_.data(), '\0', length_)) {
      finished_ = failed_ = true;
      return false;
    }
    return true;
  }

 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Iterator() = default;
    explicit Iterator(BufferedInput* input) : input_(input->advance() ? input : nullptr) {}
    reference operator*() const { return input_->current(); }
    Iterator& operator++() {
      if (!input_->advance()) input_ = nullptr;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return input_ == other.input_; }

   private:
    BufferedInput* input_ = nullptr;
  };

 private:
  const ByteSource& source_;
  std::array<char, window_state_buffer_size> buffer_{};
  std::size_t length_ = 0;
  std::size_t position_ = 0;  // one before the first byte until the first read
  bool finished_ = false;
  bool failed_ = false;
  std::string pending_;        // what the parser is given next, from pending_at_ on
  std::size_t pending_at_ = 0;
  char current_ = 0;
  bool in_string_ = false;
  bool escaped_ = false;
};

enum class FieldKind { unsigned32, signed32, flag };

struct Field {
  std::string_view name;
  FieldKind kind;
};

constexpr std::array<Field, 10> fields{{
    {"width", FieldKind::unsigned32},
    {"height", FieldKind::unsigned32},
    {"x", FieldKind::signed32},
    {"y", FieldKind::signed32},
    {"prev_x", FieldKind::signed32},
    {"prev_y", FieldKind::signed32},
    {"maximized", FieldKind::flag},
    {"visible", FieldKind::flag},
    {"decorated", FieldKind::flag},
    {"fullscreen", FieldKind::flag},
}};

constexpr std::size_t no_field = fields.size();

void set_number(WindowRestoreRecord& record, std::size_t field, std::int64_t value) {
  switch (field) {
    case 0: record.width = static_cast<std::uint32_t>(value); break;
    case 1: record.height = static_cast<std::uint32_t>(value); break;
    case 2: record.x = static_cast<std::int32_t>(value); break;
    case 3: record.y = static_cast<std::int32_t>(value); break;
    case 4: record.prev_x = static_cast<std::int32_t>(value); break;
    case 5: record.prev_y = static_cast<std::int32_t>(value); break;
  }
}

void set_flag(WindowRestoreRecord& record, std::size_t field, bool value) {
  switch (field) {
    case 6: record.maximized = value; break;
    case 7: record.visible = value; break;
    case 8: record.decorated = value; break;
    case 9: record.fullscreen = value; break;
  }
}

bool in_range(FieldKind kind, std::int64_t value) {
  if (kind == FieldKind::unsigned32) return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// Every handler answers whether parsing goes on; false refuses the file.
class TableHandler final : public nlohmann::json_sax<nlohmann::json> {
 public:
  WindowRestoreStore table;

  bool null() override { return scalar(); }
  bool boolean(bool value) override {
    if (skipping()) return scalar();
    const std::size_t field = take_field();
    if (field == no_field || fields[field].kind != FieldKind::flag) return false;
    set_flag(record_, field, value);
    return true;
  }
  bool number_integer(number_integer_t value) override { return number(value); }
  bool number_unsigned(number_unsigned_t value) override {
    // Beyond the signed 64-bit range is beyond every field's range too.
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) return scalar();
    return number(static_cast<std::int64_t>(value));
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (skipping()) return ++skip_depth_, true;
    switch (level_) {
      case Level::outside: level_ = Level::table; return true;
      case Level::table: return start_record(Level::record_object);
      default: return false;  // a field's value
    }
  }
  bool key(string_t& name) override {
    if (skipping()) return true;
    if (level_ == Level::table) {
      label_ = name;
      return true;
    }
    const auto known = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
    if (known == fields.end()) {
      // Another member: its value, whatever it is, is read past and dropped.
      skip_next_ = true;
      return true;
    }
    const auto field = static_cast<std::size_t>(known - fields.begin());
    if (seen_[field]) return false;  // repeated
    seen_[field] = true;
    field_ = field;
    return true;
  }
  bool end_object() override {
    if (skip_depth_ > 0) return --skip_depth_, end_skipped_value();
    if (level_ == Level::record_object) return end_record();
    level_ = Level::done;  // the table; only white space may follow, which the parser checks
    return true;
  }
  bool start_array(std::size_t) override {
    if (skipping()) return ++skip_depth_, true;
    if (level_ == Level::table) return start_record(Level::record_list);
    return false;
  }
  bool end_array() override {
    if (skip_depth_ > 0) return --skip_depth_, end_skipped_value();
    return level_ == Level::record_list && end_record();
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Level { outside, table, record_object, record_list, done };

  bool skipping() const { return skip_depth_ > 0 || skip_next_; }

  // A scalar is only ever the value of another member: no field takes nulls, fractions or texts.
  bool scalar() {
    if (skip_depth_ > 0) return true;
    if (skip_next_) return skip_next_ = false, true;
    return false;
  }

  bool end_skipped_value() {
    if (skip_depth_ == 0) skip_next_ = false;
    return true;
  }

  bool number(std::int64_t value) {
    if (skipping()) return scalar();
    const std::size_t field = take_field();
    if (field == no_field || fields[field].kind == FieldKind::flag || !in_range(fields[field].kind, value)) return false;
    set_number(record_, field, value);
    return true;
  }

  // The field that the value now arriving belongs to; in a list, the next in order.
  std::size_t take_field() {
    if (level_ == Level::record_object) return std::exchange(field_, no_field);
    if (level_ == Level::record_list && list_count_ < fields.size()) return list_count_++;
    return no_field;
  }

  bool start_record(Level level) {
    level_ = level;
    record_ = {};
    seen_.fill(false);
    field_ = no_field;
    list_count_ = 0;
    return true;
  }

  bool end_record() {
    const bool complete = level_ == Level::record_list
                              ? list_count_ == fields.size()
                              : std::all_of(seen_.begin(), seen_.end(), [](bool seen) { return seen; });
    if (!complete) return false;
    table.insert_or_assign(label_, record_);  // a label given twice: the later record wins
    level_ = Level::table;
    return true;
  }

  Level level_ = Level::outside;
  std::string label_;
  WindowRestoreRecord record_;
  std::array<bool, fields.size()> seen_{};
  std::size_t field_ = no_field;
  std::size_t list_count_ = 0;
  bool skip_next_ = false;       // the next value belongs to another member
  std::size_t skip_depth_ = 0;   // inside such a value
};

}  // namespace

std::optional<WindowRestoreStore> read_window_state(const ByteSource& source) {
  BufferedInput input(source);
  BufferedInput::Iterator first(&input);
  // The parser would pass over a byte-order mark; it is not white space, so it is refused.
  if (first != BufferedInput::Iterator() && static_cast<unsigned char>(*first) == 0xEF) {
    // Only a mark starts with this byte among texts that may start a JSON value.
    return std::nullopt;
  }
  TableHandler handler;
  const bool parsed = nlohmann::json::sax_parse(first, BufferedInput::Iterator(), &handler,
                                                nlohmann::json::input_format_t::json, true);
  if (!parsed || input.failed()) return std::nullopt;
  return std::move(handler.table);
}

std::optional<WindowRestoreStore> read_window_state(std::string_view text) {
  return read_window_state([&text](char* buffer, std::size_t size) -> std::ptrdiff_t {
    const std::size_t count = std::min(size, text.size());
    std::memcpy(buffer, text.data(), count);
    text.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  });
}

std::optional<WindowRestoreStore> read_window_state_file(const std::filesystem::path& file) {
  // Only a regular file is read. A named pipe would block the open (and then every read) until
  // some writer came, and a device such as /dev/zero never ends; like an unreadable file, both
  // are passed over. The check comes before the open, so no device is ever opened, and again on
  // the opened file, in case the name was replaced in between; the open does not wait.
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::size_t left = largest_window_state_file;
  auto table = read_window_state([fd, &left](char* buffer, std::size_t size) -> std::ptrdiff_t {
    for (;;) {
      // One byte past the limit is asked for, so a file longer than it fails the read.
      const ssize_t got = ::read(fd, buffer, std::min(size, left + 1));
      if (got < 0 && errno == EINTR) continue;
      if (got > static_cast<ssize_t>(left)) return -1;
      if (got > 0) left -= static_cast<std::size_t>(got);
      return got;
    }
  });
  ::close(fd);
  return table;
}

}  // namespace qiv::framework
