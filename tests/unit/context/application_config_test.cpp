/*
 * Checks the single application configuration that make_application_config returns, section by
 * section: identity, the one main window, the app and security sections, the content security
 * policy text, the build and bundle settings, and the updater plugin block. The expected origins
 * and the update key come from build_settings, so those checks follow any change made there. The
 * window, bundle and identity values are pinned literally. Two local helpers, split and
 * base64_decode, take the policy and the update key apart so their structure can be checked piece
 * by piece.
 */
#include "context/application_config.hpp"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "context/build_settings.hpp"
#include "context/content_security_policy.hpp"

namespace qiv::context {
namespace {

// Cuts text at every occurrence of separator and keeps the pieces between, including empty ones.
// For example, "a; b" gives {"a", "b"}, a text ending in the separator gives an empty last piece,
// and an empty text gives one empty piece. The update-key test relies on that empty last piece.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // start moves past the whole separator, not one character, so a multi-character separator such
  // as "; " leaves no space at the front of the next piece.
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    parts.push_back(text.substr(start, at - start));
  // The remainder after the last separator is always pushed. That is where the single piece of a
  // separator-free text and the empty trailing piece come from.
  parts.push_back(text.substr(start));
  return parts;
}

// Decodes standard base64 with OpenSSL's EVP_DecodeBlock, which writes three bytes for every four
// characters and counts padding as zero bytes. An input it rejects yields an empty string.
std::string base64_decode(const std::string& text) {
  // Four characters make three bytes, so this is exactly the room EVP_DecodeBlock writes into: the
  // 152-character update key gets 114 bytes.
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  // EVP_DecodeBlock's count includes the zero bytes standing in for '=' padding, so one byte is
  // dropped per '='. A 4-character input ending in "==" returns 3 and is cut to 1.
  out.resize(static_cast<std::size_t>(n) - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0));
  return out;
}

TEST(ApplicationConfig, TopLevelIdentity) {
  const ApplicationConfig config = make_application_config();
  EXPECT_EQ(config.product_name, "QIV");
  EXPECT_EQ(config.version, "0.1.0");
  // The web-view profile, and with it every user's stored data, lives in a folder of this name.
  EXPECT_EQ(config.identifier, "com.quillbarrow.qiv");
}

TEST(ApplicationConfig, OneMainWindowWithItsSettings) {
  const ApplicationConfig config = make_application_config();
  ASSERT_EQ(config.app.windows.size(), 1u);
  const WindowConfig& w = config.app.windows.front();

  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "QIV");
  EXPECT_EQ(w.width, 900.0);
  EXPECT_EQ(w.height, 700.0);
  EXPECT_EQ(w.min_width, 640.0);
  EXPECT_EQ(w.min_height, 480.0);
  EXPECT_EQ(w.max_width, std::nullopt);
  EXPECT_EQ(w.max_height, std::nullopt);
  EXPECT_EQ(w.x, std::nullopt);  // the system places it; the window-state keeper restores it
  EXPECT_EQ(w.y, std::nullopt);

  // Pairs each window flag with the name shown in failure messages. A flag missing from this list
  // is not checked at all.
  const std::pair<const char*, bool> flags[] = {
      {"center", w.center}, {"resizable", w.resizable}, {"maximizable", w.maximizable},
      {"minimizable", w.minimizable}, {"closable", w.closable}, {"fullscreen", w.fullscreen},
      {"maximized", w.maximized}, {"focus", w.focus}, {"visible", w.visible}, {"decorations", w.decorations},
      {"transparent", w.transparent}, {"shadow", w.shadow}, {"alwaysOnTop", w.always_on_top},
      {"alwaysOnBottom", w.always_on_bottom}, {"contentProtected", w.content_protected},
      {"skipTaskbar", w.skip_taskbar}, {"incognito", w.incognito}, {"zoomHotkeysEnabled", w.zoom_hotkeys_enabled},
      {"useHttpsScheme", w.use_https_scheme}, {"dragDropEnabled", w.drag_drop_enabled},
      {"generalAutofillEnabled", w.general_autofill_enabled},
  };
  // Only membership counts: a flag listed here must be true, and every other flag above must be
  // false, so 10 of the 21 flags are on. The mapped values are never read.
  const std::map<std::string, bool> expected_on = {
      {"resizable", true}, {"maximizable", true}, {"minimizable", true}, {"closable", true}, {"focus", true},
      {"visible", true}, {"decorations", true}, {"shadow", true}, {"dragDropEnabled", true},
      {"generalAutofillEnabled", true},
  };
  for (const auto& [name, value] : flags) EXPECT_EQ(value, expected_on.contains(name)) << name;

  EXPECT_EQ(w.theme, std::nullopt);  // follows the system
  EXPECT_EQ(w.parent, std::nullopt);
  EXPECT_EQ(w.user_agent, std::nullopt);
  EXPECT_EQ(w.additional_browser_args, std::nullopt);
  EXPECT_EQ(w.proxy_url, std::nullopt);
  EXPECT_EQ(w.data_directory, std::nullopt);
  EXPECT_EQ(w.data_store_identifier, std::nullopt);
  EXPECT_EQ(w.devtools, std::nullopt);
}

TEST(ApplicationConfig, AppSectionOffersNoGlobalBridgeAndNoTrayIcon) {
  const AppConfig app = make_application_config().app;
  EXPECT_FALSE(app.with_global_bridge);
  EXPECT_FALSE(app.tray_icon.has_value());
}

TEST(ApplicationConfig, SecuritySection) {
  const SecurityConfig s = make_application_config().app.security;
  EXPECT_TRUE(s.csp.has_value());
  EXPECT_EQ(s.dev_csp, std::nullopt);
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_FALSE(s.dangerous_disable_asset_csp_modification);  // the shell may add hash sources
  EXPECT_FALSE(s.asset_protocol.enable);
  EXPECT_TRUE(s.asset_protocol.scope.empty());
  EXPECT_EQ(s.pattern, SecurityPattern::plain);
  EXPECT_TRUE(s.capabilities.empty());
  EXPECT_EQ(s.headers, std::nullopt);
}

TEST(ApplicationConfig, PolicyHasFiveDirectivesInOrderAndNoScriptDirective) {
  const std::string csp = *make_application_config().app.security.csp;
  using namespace build_settings;
  // The expected text is assembled from the build_settings origins, so changing an origin there
  // changes this expectation with it. The fixed parts pin the directive order and the sources each
  // directive allows.
  EXPECT_EQ(csp, "default-src 'self'; style-src 'self' 'unsafe-inline' " + std::string(fonts_stylesheet_origin) +
                     "; font-src 'self' " + std::string(fonts_files_origin) + "; img-src 'self' data:; " +
                     "connect-src 'self' " + std::string(release_origin));

  // Splitting on "; " must give exactly five directives. A stray separator inside an origin would
  // raise the count, or leave a ';' that the loop below catches.
  const auto directives = split(csp, "; ");
  ASSERT_EQ(directives.size(), 5u);
  const char* names[] = {"default-src", "style-src", "font-src", "img-src", "connect-src"};
  for (std::size_t i = 0; i < 5; ++i) {
    // The first word of each directive is its name, checked against the expected order.
    EXPECT_EQ(split(directives[i], " ").front(), names[i]);
    EXPECT_EQ(directives[i].find(';'), std::string::npos) << directives[i];
    EXPECT_EQ(directives[i].find("  "), std::string::npos) << directives[i];
  }
  // With no script-src, the browser applies default-src 'self' to scripts, so page scripts load
  // only from the app's own origin.
  EXPECT_EQ(csp.find("script-src"), std::string::npos);
  EXPECT_FALSE(csp.ends_with(";"));
}

TEST(ApplicationConfig, PolicyTakesItsOriginsFromTheGivenSettings) {
  // The three arguments fill style-src, font-src and connect-src in that order, as the expected
  // text shows. default-src and img-src take no origin from them.
  const std::string csp = content_security_policy({"https://a.example", "https://b.example", "https://c.example"});
  EXPECT_EQ(csp,
            "default-src 'self'; style-src 'self' 'unsafe-inline' https://a.example; "
            "font-src 'self' https://b.example; img-src 'self' data:; connect-src 'self' https://c.example");
}

TEST(ApplicationConfig, BuildAndBundleSections) {
  const ApplicationConfig config = make_application_config();
  EXPECT_EQ(config.build.frontend_dist, std::filesystem::path("../web"));
  EXPECT_EQ(config.build.dev_url, std::nullopt);
  EXPECT_EQ(config.build.before_build_command, std::nullopt);
  EXPECT_FALSE(config.build.remove_unused_commands);
  EXPECT_TRUE(config.build.additional_watch_folders.empty());

  const BundleConfig& b = config.bundle;
  EXPECT_TRUE(b.active);
  EXPECT_EQ(b.targets, "all");
  EXPECT_FALSE(b.create_updater_artifacts);
  // The list is compared in order. The icon-set tests read each of these files from the source
  // tree.
  EXPECT_EQ(b.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                               "icons/icon.icns", "icons/icon.ico", "icons/icon.png"}));
  EXPECT_EQ(b.publisher, std::nullopt);
  EXPECT_EQ(b.category, std::nullopt);
  EXPECT_EQ(b.file_associations, std::nullopt);
  // Not the fixed-runtime kind: the installed web-view runtime is used.
  EXPECT_NE(b.windows.webview_install_mode, WebviewInstallMode::fixed_runtime);
}

TEST(ApplicationConfig, PluginsHoldOnlyTheUpdateSection) {
  const nlohmann::json plugins = make_application_config().plugins;
  ASSERT_TRUE(plugins.is_object());
  // Exactly one plugin entry, the updater; any other plugin block added to the configuration fails
  // this count.
  ASSERT_EQ(plugins.size(), 1u);
  const nlohmann::json& updater = plugins.at("updater");
  // Three keys: endpoints and windows, checked here, and pubkey, checked in the next test.
  EXPECT_EQ(updater.size(), 3u);
  EXPECT_EQ(updater.at("endpoints"),
            nlohmann::json::array(
                {std::string(build_settings::release_origin) + "/QuillBarrow/QIV/releases/latest/download/latest.json"}));
  EXPECT_TRUE(updater.at("endpoints").at(0).get<std::string>().starts_with("https://"));
  // The Windows block holds only the install mode, "passive".
  EXPECT_EQ(updater.at("windows"), nlohmann::json({{"installMode", "passive"}}));
}

TEST(ApplicationConfig, UpdateKeyIsAMinisignPublicKeyInOneLineOfBase64) {
  const std::string pubkey = make_application_config().plugins.at("updater").at("pubkey").get<std::string>();
  EXPECT_EQ(pubkey, build_settings::update_pubkey);
  // 152 characters is the base64 of 113 bytes: a 55-character comment line, a 56-character key
  // line and two line ends. The comment line is "untrusted comment: minisign public key " plus 16
  // hex digits. The regex admits no line break, so the key stays on one line.
  ASSERT_EQ(pubkey.size(), 152u);
  EXPECT_TRUE(std::regex_match(pubkey, std::regex("[A-Za-z0-9+/]+=*")));

  const std::string text = base64_decode(pubkey);
  const auto lines = split(text, "\n");
  ASSERT_EQ(lines.size(), 3u) << text;  // comment line, key line, and nothing after the last line end
  // The 16 upper-case hex digits at the end are checked against the key id below.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("untrusted comment: minisign public key [0-9A-F]{16}")));
  EXPECT_EQ(lines[2], "");

  // The key line: the Ed25519 algorithm tag, the 8-byte key id and the 32-byte key.
  const std::string key = base64_decode(lines[1]);
  // Two tag bytes, eight id bytes and 32 key bytes make 42. The 56 base64 characters of the key
  // line decode to exactly that, with no padding to trim.
  ASSERT_EQ(key.size(), 42u);
  EXPECT_EQ(key.substr(0, 2), "Ed");
  // Sixteen hex digits plus the terminating zero. Each snprintf call writes two digits and a zero,
  // and the next call overwrites that zero.
  char key_id[17];
  for (int i = 0; i < 8; ++i)
    std::snprintf(key_id + 2 * i, 3, "%02X", static_cast<unsigned char>(key[2 + 7 - i]));
  EXPECT_TRUE(lines[0].ends_with(key_id)) << "the comment names the key's id";
}

}  // namespace
}  // namespace qiv::context
