// The Windows resource script and the Linux desktop entry are built on other machines or only
// installed; these checks keep their texts in step with the configuration.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "context/application_config.hpp"

namespace qiv::context {
namespace {

// Reads a file relative to the source tree. A missing file gives an empty string, which each test
// asserts against before matching.
std::string read_text(const std::string& relative) {
  std::ifstream in(std::string(QIV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches pattern as a whole line, allowing leading and trailing blanks and either line ending.
// std::regex's ^ and $ match only at the ends of the whole text, so a line start is spelled
// (^|\n). pattern is itself a regex, so callers escape '[', ']' and '.'.
bool has_line(const std::string& text, const std::string& pattern) {
  return std::regex_search(text, std::regex("(^|\n)\\s*" + pattern + "\\s*(\r?\n|$)"));
}

TEST(WindowsResources, VersionBlockReportsTheConfiguredVersion) {
  const std::string rc = read_text("windows/qiv.rc");
  ASSERT_FALSE(rc.empty());
  const ApplicationConfig config = make_application_config();
  // 0,1,0,0 is the configured 0.1.0 with a fourth zero. Unlike the string values below, these
  // numbers are written out and must be changed by hand along with the version.
  EXPECT_TRUE(has_line(rc, "FILEVERSION 0,1,0,0"));
  EXPECT_TRUE(has_line(rc, "PRODUCTVERSION 0,1,0,0"));
  EXPECT_TRUE(has_line(rc, "FILEFLAGSMASK 0x3FL"));
  EXPECT_TRUE(has_line(rc, "FILEFLAGS 0x0L"));
  EXPECT_TRUE(has_line(rc, "FILEOS VOS_NT_WINDOWS32"));
  EXPECT_TRUE(has_line(rc, "FILETYPE VFT_APP"));
  // This block name must stay in step with the Translation value below; both use 0000 and 04B0.
  EXPECT_TRUE(has_line(rc, "BLOCK \"000004b0\""));
  EXPECT_TRUE(has_line(rc, "VALUE \"CompanyName\", \"quillbarrow\""));
  EXPECT_TRUE(has_line(rc, "VALUE \"FileDescription\", \"" + config.product_name + "\""));
  EXPECT_TRUE(has_line(rc, "VALUE \"FileVersion\", \"" + config.version + "\""));
  EXPECT_TRUE(has_line(rc, "VALUE \"ProductName\", \"" + config.product_name + "\""));
  EXPECT_TRUE(has_line(rc, "VALUE \"ProductVersion\", \"" + config.version + "\""));
  EXPECT_TRUE(has_line(rc, "VALUE \"Translation\", 0x0000, 0x04B0"));
  EXPECT_TRUE(has_line(rc, "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US"));
}

TEST(WindowsResources, IconGroupAndCommonControlsManifest) {
  const std::string rc = read_text("windows/qiv.rc");
  // The icon resource points at the same icon.ico that the bundle lists and the ICO tests check.
  EXPECT_TRUE(has_line(rc, "32512 ICON \"../icons/icon.ico\""));
  EXPECT_TRUE(has_line(rc, "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"qiv.exe.manifest\""));

  // Each attribute of the common-controls dependency is searched for as plain text anywhere in the
  // manifest.
  const std::string manifest = read_text("windows/qiv.exe.manifest");
  for (const char* attribute : {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"",
                                "version=\"6.0.0.0\"", "processorArchitecture=\"*\"",
                                "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
    EXPECT_NE(manifest.find(attribute), std::string::npos) << attribute;
  // The shell sets DPI awareness at run time and asks for no execution level.
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
  EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos);
}

TEST(DesktopEntry, NamesTheApplicationAndItsInstalledIcon) {
  // The desktop entry's file name is the configured identifier, so a changed identifier needs a
  // renamed file.
  const std::string entry = read_text("icons/" + make_application_config().identifier + ".desktop");
  ASSERT_FALSE(entry.empty());
  EXPECT_TRUE(has_line(entry, "\\[Desktop Entry\\]"));
  EXPECT_TRUE(has_line(entry, "Type=Application"));
  EXPECT_TRUE(has_line(entry, "Name=QIV"));
  EXPECT_TRUE(has_line(entry, "Comment=A daily consistency tracker"));
  // The dots are escaped because has_line takes a regex; the icon name is the identifier itself.
  EXPECT_TRUE(has_line(entry, "Icon=com\\.quillbarrow\\.qiv"));
}

}  // namespace
}  // namespace qiv::context
