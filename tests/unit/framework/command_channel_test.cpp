// The shell's command channel: every call passes the access check (invoke key, calling window,
// origin) before it reaches a component, and each refusal has its own answer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "context/context_builder.hpp"
#include "context/packed_asset_table.hpp"
#include "fake_platform.hpp"
#include "framework/bridge/command_channel.hpp"
#include "framework/builder.hpp"
#include "framework/components/link_opener.hpp"
#include "framework/components/window_state.hpp"
#include "temporary_folder.hpp"

namespace qiv {
namespace {

using nlohmann::json;

// The key the channel is built with; a call carrying any other key is dropped.
constexpr const char* key = "the-run-key-0123456789";

// Builds a call as the bridge sends it: a JSON object with cmd, invokeKey and payload, turned into
// text. By default the key is the channel's own and the payload an empty object.
std::string call(std::string_view command, const std::string& invoke_key = key, json payload = json::object()) {
  return json{{"cmd", command}, {"invokeKey", invoke_key}, {"payload", std::move(payload)}}.dump();
}

class CommandChannelTest : public ::testing::Test {
 protected:
  // Only these two components are present, so granted commands of other plugins answer "not
  // found".
  CommandChannelTest() {
    components.push_back(std::make_unique<framework::LinkOpener>(framework::LinkOpenerOptions{}));
    components.push_back(std::make_unique<framework::WindowState>());
  }

  // Sends one message as if from this origin and window label. The stored answer is then parsed,
  // so a message that gets no answer makes json::parse throw on the empty text.
  json send(const std::string& message, std::string_view origin = "qiv://localhost",
            std::string_view label = "main") {
    std::string answer;
    // The same label is passed for both label arguments.
    channel.answer({std::string(origin), message}, label, label, [&answer](std::string text) { answer = std::move(text); });
    return json::parse(answer);
  }

  // Members are made in the order they are declared, so the context and the components exist
  // before the channel that is built from them.
  context::ApplicationContext context = qiv_lib::run_inner(context::packed_asset_table());
  std::vector<std::unique_ptr<framework::Component>> components;
  framework::CommandChannel channel{context.authority, key, components};
};


TEST_F(CommandChannelTest, AGrantedCallReachesItsComponent) {
  // An answer is either ok with the result or error with the component's own text.
  EXPECT_EQ(send(call("plugin:window-state|filename")), (json{{"ok", ".window-state.json"}}));
  // The component's own failure text comes back as the rejection.
  EXPECT_EQ(send(call("plugin:window-state|save_window_state", key, {{"flags", 64}})),
            (json{{"error", "Invalid state flags bits: 64"}}));
  EXPECT_EQ(send(call("plugin:window-state|restore_state", key, {{"label", "gone"}})),
            (json{{"error", "Couldn't find window with label: gone"}}));
}

TEST_F(CommandChannelTest, RefusedCallsGetTheNotAllowedOrNotFoundText) {
  struct Case {
    std::string command, origin, label, answer;
  };
  const std::string local = "qiv://localhost";
  const std::vector<Case> cases{
      {"plugin:window-state|filename", local, "other", "Command plugin:window-state|filename not allowed by ACL"},
      {"plugin:window-state|filename", "https://example.com", "main",
       "Command plugin:window-state|filename not allowed by ACL"},
      {"plugin:window-state|filename", "qiv://localhost.example.com", "main",
       "Command plugin:window-state|filename not allowed by ACL"},
      {"plugin:window-state|filename", "", "main", "Command plugin:window-state|filename not allowed by ACL"},
      {"plugin:opener|open_path", local, "main", "Command plugin:opener|open_path not allowed by ACL"},
      {"plugin:updater|check", local, "main", "Command plugin:updater|check not allowed by ACL"},
      // Granted, but no component here offers them.
      {"plugin:window|inner_size", local, "main", "Command plugin:window|inner_size not found"},
      {"plugin:app|version", local, "main", "Command plugin:app|version not found"},
      // The application's own commands: it has none.
      {"greet", local, "main", "Command greet not found"},
      {"greet", "https://example.com", "main", "Command greet not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(send(call(c.command), c.origin, c.label), (json{{"error", c.answer}})) << c.command << " " << c.origin;
  }
}

TEST_F(CommandChannelTest, AWrongKeyIsDroppedWithOneLineThatCarriesNoPageText) {
  // Wrong, empty or missing keys, and texts that are not a call object, are all dropped with one
  // stderr line that never repeats the key or the command.
  for (const std::string& message :
       {call("plugin:window-state|filename", "guess\nsecond line"), call("plugin:window-state|filename", ""),
        std::string("{\"cmd\": \"plugin:window-state|filename\"}"), std::string("not json\n"), std::string("[1]")}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(send(message), (json{{"dropped", true}})) << message;
    const std::string diagnostic = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(diagnostic.begin(), diagnostic.end(), '\n'), 1) << diagnostic;
    EXPECT_EQ(diagnostic.find("guess"), std::string::npos);
    EXPECT_EQ(diagnostic.find("window-state"), std::string::npos);
  }
}

// The payload nested `levels` deep in arrays, or in objects: inside the call, one level more.
std::string nested(std::size_t levels, bool objects) {
  // An object level costs five characters to open and one to close, six in all, which the
  // reservation covers; an array level needs two.
  std::string text;
  text.reserve(levels * 6 + 2);
  for (std::size_t i = 0; i < levels; ++i) text += objects ? "{\"a\":" : "[";
  text += "0";
  for (std::size_t i = 0; i < levels; ++i) text += objects ? '}' : ']';
  return text;
}

// Built by hand so the payload text reaches the channel unparsed; the key is pasted in without
// escaping.
std::string call_with_raw_payload(const std::string& payload, const std::string& invoke_key = key) {
  return "{\"cmd\":\"plugin:window-state|filename\",\"invokeKey\":\"" + invoke_key + "\",\"payload\":" + payload + "}";
}

TEST_F(CommandChannelTest, CallsNestedTooDeeplyAreRefusedBeforeTheyAreParsed) {
  const json granted{{"ok", ".window-state.json"}};
  // The refusal text names 64 levels. With the call object counted as one level, a payload of
  // max_call_depth − 1 levels sits at the limit, and one more is refused.
  const json refused{{"error", "Command call nested deeper than 64 levels"}};
  const std::size_t deepest = framework::max_call_depth - 1;  // the call itself is one level
  // 100000 opening brackets inside one string value must not count as nesting.
  const std::string brackets_in_text(100000, '[');
  struct Case {
    const char* name;
    std::string message;
    json answer;
  };
  const std::vector<Case> cases{
      {"arrays at the limit", call_with_raw_payload(nested(deepest, false)), granted},
      {"objects at the limit", call_with_raw_payload(nested(deepest, true)), granted},
      {"arrays one past it", call_with_raw_payload(nested(deepest + 1, false)), refused},
      {"objects one past it", call_with_raw_payload(nested(deepest + 1, true)), refused},
      // Deep enough that copying the parsed value overflows the main thread's stack.
      {"a million arrays", call_with_raw_payload(nested(1000000, false)), refused},
      {"half a million objects", call_with_raw_payload(nested(500000, true)), refused},
      // Refused before its key is looked at, so it writes no dropped line either.
      {"deep with another key", call_with_raw_payload(nested(200000, false), "guess"), refused},
      // Brackets inside strings, after an escaped quote too, are text, not nesting.
      {"brackets in strings", call_with_raw_payload("{\"t\":\"\\\"" + brackets_in_text + "\",\"u\":\"{{{\"}"), granted},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(send(c.message), c.answer) << c.name;
    // No case writes to stderr, not even the one with the wrong key.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
  }
}

TEST_F(CommandChannelTest, AFloodOfDroppedCallsWritesABoundedFewLines) {
  ::testing::internal::CaptureStderr();
  // 5000 dropped calls still write only max_dropped_lines lines, each starting with the same text.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(send(call("plugin:window-state|filename", "guess")), (json{{"dropped", true}}));
  }
  const std::string diagnostic = ::testing::internal::GetCapturedStderr();
  std::istringstream lines(diagnostic);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(line.starts_with("command call dropped")) << line;
  }
  EXPECT_EQ(count, framework::max_dropped_lines) << diagnostic;
  EXPECT_LE(framework::max_dropped_lines, 10u);
  // The channel still answers the page's own calls.
  EXPECT_EQ(send(call("plugin:window-state|filename")), (json{{"ok", ".window-state.json"}}));
}

// Runs the whole application. The web view's bridge channel is named qiv, the first injected
// script uses messageHandlers, and a call sent through the bridge reaches the window state
// component.
TEST(CommandChannelInTheApplication, TheWebViewGetsTheChannelAndTheBridgeNamesIt) {
  testing::TemporaryFolder folder;
  testing::FakePlatform platform;
  platform.data_folder = folder.path() / "data";
  platform.roaming_folder = folder.path() / "config";
  std::string answer;
  std::string invoke_key;
  // Calls the bridge handler directly, as the page would, then closes the window to end the loop.
  platform.user = [&](testing::FakePlatform& fake) {
    testing::FakeWindow& window = *fake.windows.at(0);
    ASSERT_TRUE(window.web_view_options && window.web_view_options->bridge);
    const platform::BridgeChannel& bridge = *window.web_view_options->bridge;
    EXPECT_EQ(bridge.name, "qiv");
    EXPECT_NE(window.web_view_options->initialisation_scripts.at(0).find("messageHandlers"), std::string::npos);
    bridge.handler({"qiv://localhost", call("plugin:window-state|filename", invoke_key)},
                   [&answer](std::string text) { answer = std::move(text); });
    window.close();
  };
  framework::Builder builder(platform);
  builder.add_component(std::make_unique<framework::WindowState>());
  // The key must be read before run consumes the builder; the user callback sends it later from
  // inside the loop.
  invoke_key = builder.invoke_key();
  auto result = std::move(builder).run(qiv_lib::run_inner(context::packed_asset_table()));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(answer, "{\"ok\":\".window-state.json\"}");
}

}  // namespace
}  // namespace qiv
