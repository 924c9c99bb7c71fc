#pragma once
// The application's configuration, compiled in whole. Only `plugins` stays a JSON value at run
// time, so that each component reads its own settings from it. Unset members are empty optionals;
// the defaults below are the neutral "unset, empty or false" values, the builder sets the rest.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace qiv::context {

enum class WindowTheme { light, dark };

// One window the shell may create.
struct WindowConfig {
  std::string label;
  bool create = false;
  std::string url;  // an application path, served from the private origin
  std::string title;
  double width = 0;   // inner size, logical pixels
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;
  bool resizable = false;
  bool maximizable = false;
  bool minimizable = false;
  bool closable = false;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = false;
  bool visible = false;
  bool decorations = false;
  bool transparent = false;
  bool shadow = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<WindowTheme> theme;  // unset: follow the system
  std::optional<std::string> parent;
  std::optional<std::string> user_agent;
  std::optional<std::string> additional_browser_args;
  std::optional<std::string> proxy_url;
  bool incognito = false;
  std::optional<std::filesystem::path> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  bool zoom_hotkeys_enabled = false;
  bool use_https_scheme = false;
  bool drag_drop_enabled = false;
  std::optional<bool> devtools;
  bool general_autofill_enabled = false;
};

// Reading local files through a file-serving scheme.
struct AssetProtocolConfig {
  bool enable = false;
  std::vector<std::string> scope;  // allowed paths
};

// How the page talks to the shell: directly, or through an isolating frame.
enum class SecurityPattern { plain, isolated };

struct SecurityConfig {
  std::optional<std::string> csp;  // one policy text
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool dangerous_disable_asset_csp_modification = false;
  AssetProtocolConfig asset_protocol;
  SecurityPattern pattern = SecurityPattern::plain;
  std::vector<std::string> capabilities;  // empty: the permissions are compiled in
  std::optional<std::vector<std::pair<std::string, std::string>>> headers;  // extra response headers, in order
};

struct TrayIconConfig {
  std::filesystem::path icon_path;
};

struct AppConfig {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::optional<TrayIconConfig> tray_icon;
  bool with_global_bridge = false;  // offer the command interface to the page as a global object
};

struct BuildConfig {
  std::optional<std::filesystem::path> frontend_dist;  // a directory, relative to the configuration
  std::optional<std::string> dev_url;
  std::optional<std::string> runner;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
  std::optional<std::vector<std::string>> features;
  bool remove_unused_commands = false;
  std::vector<std::filesystem::path> additional_watch_folders;
};

struct FileAssociation {
  std::vector<std::string> extensions;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> mime_type;
};

// How a Windows installer provides the web-view runtime. Only the fixed-runtime kind changes what
// the shell does at start-up: it then points the runtime at the folder beside the executable.
enum class WebviewInstallMode { skip, download_bootstrapper, embed_bootstrapper, offline_installer, fixed_runtime };

// The Windows section of the bundle; of the platform sections only this one is read at run time.
struct WindowsBundleConfig {
  WebviewInstallMode webview_install_mode = WebviewInstallMode::download_bootstrapper;
};

// Used only when installers are made.
struct BundleConfig {
  bool active = false;
  std::string targets;
  bool create_updater_artifacts = false;
  std::vector<std::string> icon;
  std::optional<std::string> publisher;
  std::optional<std::string> homepage;
  std::optional<std::vector<std::string>> resources;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::filesystem::path> license_file;
  std::optional<std::string> category;
  std::optional<std::vector<FileAssociation>> file_associations;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  std::optional<std::vector<std::string>> external_bin;
  WindowsBundleConfig windows;
};

struct ApplicationConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the web-view profile folder and the window-state folder
  AppConfig app;
  BuildConfig build;
  BundleConfig bundle;
  nlohmann::json plugins = nlohmann::json::object();  // component name -> its settings
};

// The configuration this executable is built with.
ApplicationConfig make_application_config();

}  // namespace qiv::context
