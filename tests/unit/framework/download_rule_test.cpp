// Where a download from the page is offered to be saved, under which name, and what the user is
// told when writing it fails, and where the page's file picker opens; on a fake platform, through
// the web view the application makes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "fake_platform.hpp"
#include "framework/builder.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using ::testing::ElementsAre;
using testing::FakePlatform;

// Runs the application on the fake platform until its main window's web view is made. It then
// takes the download handler and picker folder from the web view options and closes the window so
// the run ends. Each FolderCase row sets which of the downloads and home folders are named or
// exist. The test checks where the save proposal and the picker open. Other tests feed suggested
// names and a failed write straight to the handler and read what it proposes or shows.
struct FolderCase {
  const char* name;
  bool downloads_set;
  bool downloads_made;
  bool home_set;
  const char* expected;  // "downloads", "home" or "" for none
};

// Lets gtest print a failing parameter by its name instead of by its raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class DownloadRuleTest : public ::testing::Test {
 protected:
  // Every test starts with a data folder and an existing home folder inside the temporary folder;
  // folder cases then unset home or add a downloads folder before handler() runs.
  DownloadRuleTest() {
    platform.data_folder = folder.path() / "data";
    platform.home = folder.path() / "home";
    std::filesystem::create_directories(*platform.home);
  }

  // The download handler of the main window's web view, as the running application gives it; its
  // picker folder in `picker_folder`.
  platform::DownloadHandler handler() {
    platform::DownloadHandler found;
    // The user callback runs inside the fake event loop after the ready callback, so the window
    // and its web view options exist by then; closing the window is how the test lets run return.
    platform.user = [this, &found](FakePlatform& fake) {
      const auto& options = *fake.windows.at(0)->web_view_options;
      if (options.downloads) found = *options.downloads;
      picker_folder = options.picker_folder;
      fake.windows.at(0)->close();
    };
    framework::Builder builder(platform);
    EXPECT_TRUE(std::move(builder).run(qiv_lib::run_inner(context::packed_asset_table())).ok());
    // EXPECT rather than ASSERT, so a missing callback or picker folder is reported while the
    // handler is still returned to the test.
    EXPECT_TRUE(found.propose && found.failed && picker_folder);
    return found;
  }

  testing::TemporaryFolder folder;
  FakePlatform platform;
  std::function<std::filesystem::path()> picker_folder;
};

class DownloadFolderTest : public DownloadRuleTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(DownloadFolderTest, TheSaveDialogAndThePickerOpenOnTheDownloadsFolderElseHome) {
  const FolderCase& c = GetParam();
  // Downloads sits inside the home folder, so the two expected folders differ only by that last
  // component.
  const auto downloads = folder.path() / "home" / "Downloads";
  if (c.downloads_set) platform.downloads = downloads;
  if (c.downloads_made) std::filesystem::create_directories(downloads);
  // With home unset there is no fallback folder left, so the expected folder is an empty path.
  if (!c.home_set) platform.home.reset();
  auto downloads_handler = handler();
  const std::filesystem::path expected = std::string(c.expected) == "downloads" ? downloads
                                         : std::string(c.expected) == "home"    ? folder.path() / "home"
                                                                                : std::filesystem::path();
  const platform::SaveProposal proposal = downloads_handler.propose("qiv-backup-2025-03-07.json");
  EXPECT_EQ(proposal.folder, expected);
  EXPECT_EQ(proposal.file_name, "qiv-backup-2025-03-07.json");
  EXPECT_EQ(proposal.title, "Save File");
  // The page's file picker must open on the same folder as the save proposal in every case.
  EXPECT_EQ(picker_folder(), expected);
}

// Each case's name becomes the test's suffix, so a failure reads as, for example,
// DownloadsFolderMissing.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadFolderTest,
                         ::testing::Values(FolderCase{"DownloadsFolder", true, true, true, "downloads"},
                                           // Named in user-dirs.dirs but never made.
                                           FolderCase{"DownloadsFolderMissing", true, false, true, "home"},
                                           FolderCase{"NoDownloadsFolder", false, false, true, "home"},
                                           FolderCase{"NeitherFolder", false, false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadRuleTest, TheProposedNameIsTheSuggestionWithoutFolders) {
  auto downloads_handler = handler();
  const std::pair<const char*, const char*> cases[] = {
      {"qiv-backup-2025-03-07.json", "qiv-backup-2025-03-07.json"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\\b.json", "b.json"},
      {"", "download"},
      {"folder/", "download"},
      {"..", "download"},
  };
  for (const auto& [suggested, expected] : cases) {
    EXPECT_EQ(downloads_handler.propose(suggested).file_name, expected) << suggested;
  }
}

TEST_F(DownloadRuleTest, AFailedWriteIsToldInAnErrorDialogNamingTheFileAndTheReason) {
  auto downloads_handler = handler();
  // Fetching the handler must show no dialog, so the single dialog counted below comes from failed
  // alone.
  ASSERT_TRUE(platform.dialogs.empty());
  downloads_handler.failed({"/home/u/Downloads/qiv-backup-2025-03-07.json", "No space left on device"});
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].title, "Error");
  ASSERT_EQ(platform.dialogs[0].paragraphs.size(), 2u);
  EXPECT_EQ(platform.dialogs[0].paragraphs[0].text,
            "The file could not be saved as /home/u/Downloads/qiv-backup-2025-03-07.json.");
  EXPECT_EQ(platform.dialogs[0].paragraphs[1].text, "No space left on device");
  // The dialog offers nothing to follow: the first paragraph has no link.
  EXPECT_FALSE(platform.dialogs[0].paragraphs[0].link);
}

}  // namespace
}  // namespace qiv
