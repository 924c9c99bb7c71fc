// The window-state file: what the strict reader accepts and refuses, that it reads only a regular
// file of bounded length, the exact text the writer makes, writing that never leaves half a file,
// goes through a link and keeps the mode, and the removal of the writer's own temporary files
// left by runs that died before their rename.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "framework/components/window_state_reader.hpp"
#include "framework/components/window_state_writer.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using framework::read_window_state;
using framework::WindowRestoreRecord;
using framework::WindowRestoreStore;

// The ten members of a record with the values given, as the file holds them.
std::string members(const std::string& width = "800", const std::string& x = "10") {
  return "\"width\": " + width + ", \"height\": 600, \"x\": " + x +
         ", \"y\": 20, \"prev_x\": 1, \"prev_y\": 2, \"maximized\": false, \"visible\": true, "
         "\"decorated\": true, \"fullscreen\": false";
}
std::string file_of(const std::string& record) { return "{\"main\": {" + record + "}}"; }

constexpr WindowRestoreRecord usual{800, 600, 10, 20, 1, 2, false, true, true, false};

struct ReadCase {
  const char* name;
  std::string text;
  bool accepted;
};

class ReaderTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTable, AcceptsOrRefusesTheWholeFile) {
  const auto table = read_window_state(GetParam().text);
  ASSERT_EQ(table.has_value(), GetParam().accepted) << GetParam().text;
  if (table && !table->empty() && table->contains("main")) EXPECT_EQ(table->at("main"), usual);
}

const std::string ten_list = "[800, 600, 10, 20, 1, 2, false, true, true, false]";

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTable,
    ::testing::Values(
        ReadCase{"all_ten", file_of(members()), true},
        ReadCase{"empty_table", "{}", true},
        ReadCase{"white_space_around", " \t\r\n" + file_of(members()) + " \t\r\n", true},
        ReadCase{"other_members_ignored", file_of(members() + ", \"extra\": {\"a\": [1, {\"b\": null}], \"c\": 1.5}, \"z\": \"t\""), true},
        ReadCase{"other_member_before", file_of("\"first\": [[]], " + members()), true},
        ReadCase{"other_members_beyond_a_double",
                 file_of(members() + ", \"a\": 1e400, \"b\": [-1E+999, " + std::string(400, '7') + "], \"c\": -0.0e-0"), true},
        ReadCase{"other_member_bad_number", file_of(members() + ", \"a\": 1."), false},
        ReadCase{"width_beyond_a_double", file_of(members("1e400")), false},
        ReadCase{"width_of_many_digits", file_of(members(std::string(400, '7'))), false},
        ReadCase{"width_leading_zero", file_of(members("0800")), false}, 
        ReadCase{"list_form", "{\"main\": " + ten_list + "}", true},
        ReadCase{"other_label_anything_valid", "{\"main\": {" + members() + "}, \"tool\": " + ten_list + "}", true},
        ReadCase{"repeated_member", file_of(members() + ", \"width\": 800"), false},
        ReadCase{"missing_member", file_of(members().substr(0, members().rfind(','))), false},
        ReadCase{"width_negative", file_of(members("-1")), false},
        ReadCase{"width_fraction", file_of(members("800.0")), false},
        ReadCase{"width_exponent", file_of(members("8e2")), false},
        ReadCase{"width_text", file_of(members("\"800\"")), false},
        ReadCase{"width_null", file_of(members("null")), false},
        ReadCase{"width_above_32_bits", file_of(members("4294967296")), false},
        ReadCase{"width_above_64_bits", file_of(members("18446744073709551616")), false},
        ReadCase{"x_above_signed_32", file_of(members("800", "2147483648")), false},
        ReadCase{"x_below_signed_32", file_of(members("800", "-2147483649")), false},
        ReadCase{"flag_as_number", "{\"main\": [800, 600, 10, 20, 1, 2, 0, true, true, false]}", false},
        ReadCase{"list_of_nine", "{\"main\": [800, 600, 10, 20, 1, 2, false, true, true]}", false},
        ReadCase{"list_of_eleven", "{\"main\": [800, 600, 10, 20, 1, 2, false, true, true, false, 1]}", false},
        ReadCase{"list_with_object", "{\"main\": [800, 600, 10, 20, 1, 2, false, true, true, {}]}", false},
        ReadCase{"record_not_object", "{\"main\": 5}", false},
        ReadCase{"top_level_list", "[" + ten_list + "]", false},
        ReadCase{"top_level_number", "5", false},
        ReadCase{"empty_file", "", false},
        ReadCase{"white_space_only", " \n", false},
        ReadCase{"trailing_text", file_of(members()) + " x", false},
        ReadCase{"trailing_second_object", file_of(members()) + "{}", false},
        ReadCase{"trailing_nul", file_of(members()) + std::string(1, '\0'), false},
        ReadCase{"trailing_form_feed", file_of(members()) + "\f", false},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBF" + file_of(members()), false},
        ReadCase{"cut_short", file_of(members()).substr(0, 40), false},
        ReadCase{"comment", "{} // note", false},
        ReadCase{"bad_utf8_label", "{\"m\xFF\": " + ten_list + "}", false},
        ReadCase{"one_bad_record_of_two", "{\"main\": " + ten_list + ", \"tool\": {" + members("-1") + "}}", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStateReader, ReadsEdgesOfTheRangesAndLetsTheLaterOfTwoLabelsWin) {
  const auto table = read_window_state(
      "{\"main\": [1, 1, 1, 1, 1, 1, true, true, true, true],\n"
      " \"edge\": {\"width\": 4294967295, \"height\": 0, \"x\": -2147483648, \"y\": 2147483647,"
      " \"prev_x\": -0, \"prev_y\": 0, \"maximized\": true, \"visible\": false, \"decorated\": false,"
      " \"fullscreen\": true},\n"
      " \"main\": " + ten_list + "}");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 2u);
  EXPECT_EQ(table->at("main"), usual);
  EXPECT_EQ(table->at("edge"), (WindowRestoreRecord{4294967295u, 0, INT32_MIN, INT32_MAX, 0, 0, true, false, false, true}));
}

TEST(WindowStateReader, ReadsAFileLongerThanItsBufferAndRefusesAFailedRead) {
  // Labels and ignored members long enough to cross several 8 KiB buffers.
  std::string text = "{";
  for (int i = 0; i < 300; ++i) {
    text += "\"window-" + std::to_string(i) + std::string(40, 'w') + "\": {" + members() + ", \"pad\": \"" +
            std::string(60, 'p') + "\"},";
  }
  text += "\"main\": " + ten_list + "}";
  ASSERT_GT(text.size(), 3 * framework::window_state_buffer_size);
  const auto table = read_window_state(text);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 301u);
  EXPECT_EQ(table->at("window-299" + std::string(40, 'w')), usual);

  // A source that fails after its first piece: nothing of what it gave is kept.
  int reads = 0;
  EXPECT_FALSE(read_window_state([&](char* buffer, std::size_t size) -> std::ptrdiff_t {
    if (reads++ > 0) return -1;
    const std::size_t count = std::min(size, text.size());
    std::copy_n(text.data(), count, buffer);
    return static_cast<std::ptrdiff_t>(count);
  }));
}

TEST(WindowStateReader, ReadsNumbersThatCrossTheEdgeOfItsBuffer) {
  // Padding moves every number of the record, and one beyond a double's range in another
  // member, across the first 8 KiB edge in turn.
  const std::string record = "\"main\": {" + members() + ", \"z\": 1e400, \"w\": -12345678901234567890123}}";
  for (std::size_t pad = framework::window_state_buffer_size - record.size() - 2;
       pad < framework::window_state_buffer_size; ++pad) {
    const auto table = read_window_state("{" + std::string(pad, ' ') + record);
    ASSERT_TRUE(table) << "padding " << pad;
    EXPECT_EQ(table->at("main"), usual) << "padding " << pad;
  }
}

TEST(WindowStateWriter, WritesThePrettyLayoutByteForByte) {
  EXPECT_EQ(framework::window_state_text({}), "{}");
  EXPECT_EQ(framework::window_state_text({{"main", {1280, 800, -5, 40, 0, 0, false, true, true, false}}}),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1280,\n"
            "    \"height\": 800,\n"
            "    \"x\": -5,\n"
            "    \"y\": 40,\n"
            "    \"prev_x\": 0,\n"
            "    \"prev_y\": 0,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": false\n"
            "  }\n"
            "}");

  // Two records: a comma after the first record's brace, labels escaped, and it reads back.
  const WindowRestoreStore two{{"a\"b\n", {1, 2, 3, 4, 5, 6, true, false, true, false}},
                               {"main", {4294967295u, 0, INT32_MIN, INT32_MAX, 0, 0, false, true, true, true}}};
  const std::string text = framework::window_state_text(two);
  EXPECT_NE(text.find("  \"a\\\"b\\n\": {\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  },\n  \""), std::string::npos) << text;
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(read_window_state(text), two);
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WindowStateWriter, CreatesTheFolderAndReplacesTheFileWholeOrNotAtAll) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / "config" / "com.example.app" / ".window-state.json";
  ASSERT_FALSE(framework::write_window_state_file(file, "{}"));
  EXPECT_EQ(contents(file), "{}");
  ASSERT_FALSE(framework::write_window_state_file(file, "{\n}"));
  EXPECT_EQ(contents(file), "{\n}");

  // A folder that refuses new files: the old file stays whole and no temporary is left.
  if (geteuid() != 0) {  // root writes anywhere; the read-only mount below covers it there
    ASSERT_EQ(chmod(file.parent_path().c_str(), 0500), 0);
    EXPECT_TRUE(framework::write_window_state_file(file, "{\"new\": 1}"));
    chmod(file.parent_path().c_str(), 0700);
    EXPECT_EQ(contents(file), "{\n}");
  }

  // A folder that cannot be made: a file stands where it would be.
  std::ofstream(folder.path() / "blocker") << "x";
  EXPECT_TRUE(framework::write_window_state_file(folder.path() / "blocker" / "app" / ".window-state.json", "{}"));

  // The name taken by a folder with files in it: the rename fails, the folder stays as it was.
  const auto taken = folder.path() / "config" / "taken";
  std::filesystem::create_directories(taken / "inside");
  EXPECT_TRUE(framework::write_window_state_file(taken, "{}"));
  EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));

  // No temporary file is left behind anywhere.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path() / "config")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".window-state.json", "com.example.app", "inside", "taken"}));
}

// A file name that is not a regular file is passed over as an unreadable one; the reader never
// waits on it. Each case makes its entry at the name in a fresh folder.
struct EntryCase {
  const char* name;
  std::function<void(const std::filesystem::path& at)> make;
  bool accepted;
};

const std::string one_record = "{\"main\": " + ten_list + "}";

class FileEntryTable : public ::testing::TestWithParam<EntryCase> {};

TEST_P(FileEntryTable, ReadsOnlyARegularFile) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / ".window-state.json";
  GetParam().make(file);
  auto reading = std::async(std::launch::async, [&] { return framework::read_window_state_file(file); });
  // Only a guard against hanging: a reader that opens a named pipe waits for a writer for ever.
  if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the reader is still waiting on " << file;
    // Come as the writer it waits for, so that the test can end.
    const int unblock = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) ::close(unblock);
  }
  const auto table = reading.get();
  ASSERT_EQ(table.has_value(), GetParam().accepted);
  if (table) EXPECT_EQ(table->at("main"), usual);
}

void write_text(const std::filesystem::path& at, const std::string& text) {
  std::ofstream(at, std::ios::binary) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileEntryTable,
    ::testing::Values(
        EntryCase{"regular_file", [](const auto& at) { write_text(at, one_record); }, true},
        EntryCase{"symlink_to_regular_file",
                  [](const auto& at) {
                    write_text(at.parent_path() / "real.json", one_record);
                    std::filesystem::create_symlink("real.json", at);
                  },
                  true},
        EntryCase{"missing", [](const auto&) {}, false},
        EntryCase{"named_pipe", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
        EntryCase{"symlink_to_named_pipe",
                  [](const auto& at) {
                    ASSERT_EQ(::mkfifo((at.parent_path() / "pipe").c_str(), 0600), 0);
                    std::filesystem::create_symlink("pipe", at);
                  },
                  false},
        EntryCase{"folder", [](const auto& at) { std::filesystem::create_directory(at); }, false},
        EntryCase{"symlink_to_endless_device", [](const auto& at) { std::filesystem::create_symlink("/dev/zero", at); },
                  false},
        EntryCase{"symlink_to_empty_device", [](const auto& at) { std::filesystem::create_symlink("/dev/null", at); },
                  false},
        EntryCase{"dangling_symlink", [](const auto& at) { std::filesystem::create_symlink("nowhere", at); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStateReader, ReadsAFileUpToItsLengthLimitAndRefusesALongerOne) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / ".window-state.json";
  // A valid table padded with white space to exactly the limit, then one byte past it.
  std::string text = one_record;
  text.resize(framework::largest_window_state_file, ' ');
  write_text(file, text);
  const auto at_limit = framework::read_window_state_file(file);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->at("main"), usual);
  std::ofstream(file, std::ios::binary | std::ios::app) << ' ';
  EXPECT_FALSE(framework::read_window_state_file(file));
}

// The files in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WindowStateWriter, ReplacesANamedPipeAtTheNameWithTheFile) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / ".window-state.json";
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // Nothing opens the name itself, so the pipe cannot make the write wait.
  EXPECT_FALSE(framework::write_window_state_file(file, "{}"));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
  EXPECT_EQ(contents(file), "{}");
}

TEST(WindowStateWriter, RemovesTemporaryFilesLeftByDeadRunsButNotThoseBeingWritten) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / ".window-state.json";
  // What runs killed between writing and renaming leave, and names that only look alike.
  for (const char* name : {".window-state.json.qiv-tmp-aB3xY9", ".window-state.json.qiv-tmp-000000",
                           ".window-state.json.bak", "other.json.qiv-tmp-aB3xY9"}) {
    write_text(folder.path() / name, "{\"half");
  }
  std::filesystem::create_directory(folder.path() / ".window-state.json.qiv-tmp-folder");
  const std::vector<std::string> unrelated{".window-state.json.bak", ".window-state.json.qiv-tmp-folder",
                                           "other.json.qiv-tmp-aB3xY9"};

  // Another instance is writing: its lock on the folder says a temporary file may be its own,
  // so none is removed, and this write still goes through.
  {
    const int other = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    ASSERT_FALSE(framework::write_window_state_file(file, "{}"));
    ::close(other);
  }
  EXPECT_EQ(contents(file), "{}");
  EXPECT_EQ(names_in(folder.path()).size(), unrelated.size() + 3);

  // No other writer: the next write removes the leftovers and nothing else.
  ASSERT_FALSE(framework::write_window_state_file(file, "{\n}"));
  std::vector<std::string> expected = unrelated;
  expected.push_back(".window-state.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(folder.path()), expected);
  EXPECT_EQ(contents(file), "{\n}");
}

// Names beside the file that this writer never makes: a user's copies, an editor's backup, and
// names one letter off the writer's own. Each stays through a write that removes a stale
// temporary file of the writer's own beside it.
class NeighbourTable : public ::testing::TestWithParam<const char*> {};

TEST_P(NeighbourTable, StaysWhileAStaleTemporaryGoes) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / ".window-state.json";
  write_text(folder.path() / GetParam(), "{\"kept\": true}");
  write_text(folder.path() / ".window-state.json.qiv-tmp-Q7zK2a", "{\"half");
  ASSERT_FALSE(framework::write_window_state_file(file, "{}"));
  std::vector<std::string> expected{".window-state.json", GetParam()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(folder.path()), expected);
  EXPECT_EQ(contents(folder.path() / GetParam()), "{\"kept\": true}");
}

INSTANTIATE_TEST_SUITE_P(Names, NeighbourTable,
                         ::testing::Values(".window-state.json.backup", ".window-state.json.BACKUP",
                                           ".window-state.json.Backup", ".window-state.json.aB3xY9",
                                           ".window-state.json.000000", ".window-state.json~",
                                           ".window-state.json.bak", ".window-state.json.qiv-tmp-aB3xY",
                                           ".window-state.json.qiv-tmp-aB3xY9z", ".window-state.json.QIV-TMP-aB3xY9",
                                           ".window-state.json.Qiv-Tmp-aB3xY9", ".window-state.json.qiv-tmp-aB3-Y9",
                                           ".window-state.json.qiv-tmp-", ".window-state.json.qiv-tmpaB3xY9",
                                           "window-state.json.qiv-tmp-aB3xY9", ".window-state.json.qiv-tmp-aB3xY9.json",
                                           "x.window-state.json.qiv-tmp-aB3xY9"));

// What stands at the file's name before a write, and what the write leaves there: the kind of
// entry at the name, and the file that holds the new text with its mode.
struct WriteCase {
  const char* name;
  std::function<void(const std::filesystem::path& at)> make;
  bool link_stays;                   // the name is still the link it was
  std::string written;               // the file, relative to the folder, that holds the new text
  mode_t mode;                       // and its mode
  std::vector<std::string> others;   // the other files, relative to the folder, and their text
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WriterTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriterTable, ReplacesTheFileThroughALinkAndKeepsItsMode) {
  testing::TemporaryFolder folder;
  const auto home = folder.path() / "home";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(folder.path() / "dotfiles" / "qiv");
  const auto file = home / ".window-state.json";
  GetParam().make(file);
  ASSERT_FALSE(framework::write_window_state_file(file, "{\"new\": 1}"));

  EXPECT_EQ(std::filesystem::is_symlink(file), GetParam().link_stays);
  const auto written = folder.path() / GetParam().written;
  struct stat status {};
  ASSERT_EQ(::lstat(written.c_str(), &status), 0) << written;
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, GetParam().mode);
  EXPECT_EQ(contents(written), "{\"new\": 1}");
  EXPECT_EQ(contents(file), "{\"new\": 1}");

  // Nothing else changed, and no temporary file is left in either folder.
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    if (entry.path() == written || entry.path() == file) continue;
    const std::string name = entry.path().lexically_relative(folder.path()).string();
    if (entry.is_symlink()) {
      found.push_back(name + " -> " + std::filesystem::read_symlink(entry.path()).string());
    } else if (entry.is_regular_file()) {
      found.push_back(name + ": " + contents(entry.path()));
    } else if (!entry.is_directory()) {
      found.push_back(name + ": not a file");
    }
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, GetParam().others);
}

// write_mode_file AT TEXT MODE: a regular file with this text and mode.
void write_mode_file(const std::filesystem::path& at, const std::string& text, mode_t mode) {
  write_text(at, text);
  ASSERT_EQ(::chmod(at.c_str(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterTable,
    ::testing::Values(
        WriteCase{"missing", [](const auto&) {}, false, "home/.window-state.json", 0600, {}},
        WriteCase{"regular_file_0600", [](const auto& at) { write_mode_file(at, "{}", 0600); }, false,
                  "home/.window-state.json", 0600, {}},
        WriteCase{"regular_file_0644", [](const auto& at) { write_mode_file(at, "{}", 0644); }, false,
                  "home/.window-state.json", 0644, {}},
        WriteCase{"read_only_file", [](const auto& at) { write_mode_file(at, "{}", 0440); }, false,
                  "home/.window-state.json", 0440, {}},
        WriteCase{"link_to_regular_file_in_another_folder",
                  [](const auto& at) {
                    write_mode_file(at.parent_path() / "../dotfiles/qiv/window-state.json", "{}", 0640);
                    std::filesystem::create_symlink("../dotfiles/qiv/window-state.json", at);
                  },
                  true, "dotfiles/qiv/window-state.json", 0640, {}},
        WriteCase{"link_to_a_link_to_regular_file",
                  [](const auto& at) {
                    write_mode_file(at.parent_path() / "../dotfiles/qiv/window-state.json", "{}", 0604);
                    std::filesystem::create_symlink("qiv/window-state.json", at.parent_path() / "../dotfiles/current");
                    std::filesystem::create_symlink(at.parent_path() / "../dotfiles/current", at);
                  },
                  true, "dotfiles/qiv/window-state.json", 0604, {"dotfiles/current -> qiv/window-state.json"}},
        WriteCase{"link_beside_a_stale_temporary_of_its_target",
                  [](const auto& at) {
                    write_mode_file(at.parent_path() / "../dotfiles/qiv/window-state.json", "{}", 0600);
                    write_text(at.parent_path() / "../dotfiles/qiv/window-state.json.qiv-tmp-Q7zK2a", "{\"half");
                    write_text(at.parent_path() / "../dotfiles/qiv/window-state.json.backup", "{\"old\": 1}");
                    std::filesystem::create_symlink("../dotfiles/qiv/window-state.json", at);
                  },
                  true, "dotfiles/qiv/window-state.json", 0600,
                  {"dotfiles/qiv/window-state.json.backup: {\"old\": 1}"}},
        // Other kinds of entry at the name are replaced by a new file, whatever they point to.
        WriteCase{"dangling_link", [](const auto& at) { std::filesystem::create_symlink("nowhere", at); }, false,
                  "home/.window-state.json", 0600, {}},
        WriteCase{"link_to_named_pipe",
                  [](const auto& at) {
                    ASSERT_EQ(::mkfifo((at.parent_path() / "pipe").c_str(), 0644), 0);
                    std::filesystem::create_symlink("pipe", at);
                  },
                  false, "home/.window-state.json", 0600, {"home/pipe: not a file"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStateWriter, WritersAtOnceNeverRemoveEachOthersTemporaryFile) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / ".window-state.json";
  constexpr int writers = 4;
  constexpr int rounds = 50;
  std::vector<std::future<int>> failures;
  for (int w = 0; w < writers; ++w) {
    failures.push_back(std::async(std::launch::async, [&file, w] {
      int failed = 0;
      const std::string text = "{\"writer\": " + std::to_string(w) + "}";
      for (int round = 0; round < rounds; ++round) failed += framework::write_window_state_file(file, text) ? 1 : 0;
      return failed;
    }));
  }
  for (auto& failed : failures) EXPECT_EQ(failed.get(), 0);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{".window-state.json"});
  EXPECT_TRUE(contents(file).starts_with("{\"writer\": "));
}

}  // namespace
}  // namespace qiv
