// The bridge script, run as a page would run it (in Node, with a window object of its own):
// the key and the labels are readable, the in-shell flag is true, and the page can change none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "framework/bridge/bridge_script.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

// Runs the script, then the probe, in strict mode; returns what the probe printed.
std::string run_in_page(const std::string& script, const std::string& probe) {
  testing::TemporaryFolder folder;
  const auto file = folder.path() / "page.js";
  std::ofstream(file) << "'use strict';\nglobalThis.window = globalThis;\n" << script << "\n" << probe << "\n";
  std::string command = "node " + file.string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run node";
  std::string out;
  char buffer[512];
  while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  pclose(pipe);
  return out;
}

TEST(BridgeScript, CarriesTheKeyAndTheLabelsAndSaysThePageRunsInTheShell) {
  const std::string script = framework::bridge_script({"Hel<lo>W}rld#0123456", "main", "main"});
  EXPECT_EQ(run_in_page(script,
                        "console.log(JSON.stringify([window.__QIV_INTERNALS__.invokeKey,"
                        " window.__QIV_INTERNALS__.metadata, window.__QIV_IN_SHELL__]));"),
            "[\"Hel<lo>W}rld#0123456\",{\"currentWindow\":{\"label\":\"main\"},"
            "\"currentWebview\":{\"windowLabel\":\"main\",\"label\":\"main\"}},true]\n");
}

TEST(BridgeScript, ThePageCanNeitherReplaceNorChangeWhatItCarries) {
  const std::string script = framework::bridge_script({"key", "main", "main"});
  const std::vector<std::string> attempts = {
      "window.__QIV_IN_SHELL__ = false;",
      "delete window.__QIV_IN_SHELL__;",
      "window.__QIV_INTERNALS__ = {};",
      "window.__QIV_INTERNALS__.invokeKey = 'guess';",
      "window.__QIV_INTERNALS__.metadata.currentWindow.label = 'other';",
  };
  // One line per attempt: strict mode throws a TypeError on every refused write.
  std::string probe;
  for (const std::string& attempt : attempts) {
    probe += "try { " + attempt + " console.log('changed'); } catch (e) { console.log(e.name); }\n";
  }
  EXPECT_EQ(run_in_page(script, probe + "console.log(window.__QIV_INTERNALS__.invokeKey, window.__QIV_IN_SHELL__);"),
            "TypeError\nTypeError\nTypeError\nTypeError\nTypeError\nkey true\n");
}

TEST(BridgeScript, LabelsWithQuotesAndLineBreaksStayData) {
  const std::string label = "a\"b'c\\d\ne</script>";
  const std::string script = framework::bridge_script({"key", label, "view"});
  EXPECT_EQ(run_in_page(script, "console.log(JSON.stringify(window.__QIV_INTERNALS__.metadata.currentWindow.label));"),
            "\"a\\\"b'c\\\\d\\ne</script>\"\n");
}

}  // namespace
}  // namespace qiv
