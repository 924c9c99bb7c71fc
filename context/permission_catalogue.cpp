/*
 * Builds the compiled-in catalogue of permissions. A fixed list gives each component's commands,
 * split into those its default set allows and the rest. Each entry becomes one manifest holding an
 * allow and a deny permission per command, in sorted order, with a default set made of allow
 * identifiers. permission_catalogue puts a "core" manifest first, whose default set only refers to
 * each "core:" component's own default set, then adds one manifest per component, giving the
 * opener an extra URL scope. Lookups are linear and return pointers into the vectors, so they hold
 * only while the catalogue is left unchanged.
 */
#include "context/permission_catalogue.hpp"

#include <algorithm>

namespace qiv::context {

namespace {

// One component's commands: those its default set allows, and the rest it offers.
struct ComponentCommands {
  // The manifest name, e.g. "core:window". A command listed in both vectors would give two
  // identical allow/deny pairs, and find would return the first of them.
  std::string_view manifest;
  std::vector<std::string_view> in_default_set;
  std::vector<std::string_view> others;
};

// The command that reports the version of the web-view framework the shell runs on.
constexpr std::string_view framework_version_command = "framework_version";

// Built anew on each call. Entry order sets the order of manifests in the catalogue and of the
// core manifest's default set.
std::vector<ComponentCommands> component_commands() {
  return {
    {"core:app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "version", framework_version_command},
     {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers", "remove_data_store",
      "set_app_theme", "set_dock_visibility"}},
    {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {}},
    {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
    {"core:menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"},
     {}},
    {"core:path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
     {}},
    {"core:resources", {"close"}, {}},
    {"core:tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
     {}},
    {"core:webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
     {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
      "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus", "set_webview_position",
      "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_show"}},
    // Only queries and the internal maximise toggle are in the default set: nothing that moves,
    // resizes, closes or restyles a window.
    {"core:window",
     {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
      "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
      "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"},
     {"center", "close", "create", "destroy", "hide", "maximize", "minimize", "request_user_attention",
      "set_always_on_bottom", "set_always_on_top", "set_background_color", "set_badge_count", "set_badge_label",
      "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position",
      "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus", "set_focusable",
      "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size", "set_maximizable", "set_min_size",
      "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar", "set_resizable", "set_shadow",
      "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
      "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging", "start_resize_dragging",
      "toggle_maximize", "unmaximize", "unminimize"}},
    // Opening local paths stays out of the default set.
    {"opener", {"open_url", "reveal_item_in_dir"}, {"open_path"}},
    {"updater", {"check", "download", "download_and_install", "install"}, {}},
    {"window-state", {"filename", "restore_state", "save_window_state"}, {}},
  };
}

// Only underscores change, e.g. "set_always_on_top" becomes "set-always-on-top".
std::string hyphenated(std::string_view command) {
  std::string text(command);
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

// Example for the opener: open_url, reveal_item_in_dir and open_path sort to open_path, open_url,
// reveal_item_in_dir. This gives allow-open-path, deny-open-path, allow-open-url, deny-open-url,
// and so on, with a default set of allow-open-url and allow-reveal-item-in-dir.
PermissionManifest manifest_of(const ComponentCommands& component) {
  std::vector<std::string_view> commands = component.in_default_set;
  commands.insert(commands.end(), component.others.begin(), component.others.end());
  // The sort makes permission order independent of which list a command came from.
  std::sort(commands.begin(), commands.end());

  PermissionManifest manifest{std::string(component.manifest), {}, {}};
  for (const auto command : commands) {
    // The allow permission carries the command in allowed_commands and the deny permission carries
    // it in denied_commands. Neither has a scope, and the command keeps its underscores.
    manifest.permissions.push_back({"allow-" + hyphenated(command), {std::string(command)}, {}, {}});
    manifest.permissions.push_back({"deny-" + hyphenated(command), {}, {std::string(command)}, {}});
  }
  // The default set keeps the listed order rather than the sorted one. It names only allow
  // permissions, so deny permissions and the other commands are never granted through it.
  for (const auto command : component.in_default_set) manifest.default_set.push_back("allow-" + hyphenated(command));
  return manifest;
}

// The link opener's scope: the addresses its open-URL command accepts.
Permission opener_default_urls() {
  // Each entry is a JSON object {"url": pattern}. The scope has no deny entries.
  Scope scope;
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"}) scope.allow.push_back({{"url", url}});
  // No allowed or denied commands: this permission contributes only its scope.
  return {"allow-default-urls", {}, {}, std::move(scope)};
}

}  // namespace

// Gives the first permission with that identifier, or null when there is none.
const Permission* PermissionManifest::find(std::string_view identifier) const {
  const auto it = std::find_if(permissions.begin(), permissions.end(),
                               [&](const Permission& p) { return p.identifier == identifier; });
  return it == permissions.end() ? nullptr : &*it;
}

// Gives the first manifest with that name, or null. The pointer dangles once the manifests vector
// reallocates.
const PermissionManifest* PermissionCatalogue::find(std::string_view name) const {
  const auto it = std::find_if(manifests.begin(), manifests.end(),
                               [&](const PermissionManifest& m) { return m.name == name; });
  return it == manifests.end() ? nullptr : &*it;
}

// Sums over every manifest. The core manifest adds nothing because it holds no permissions.
std::size_t PermissionCatalogue::permission_count() const {
  std::size_t count = 0;
  for (const auto& m : manifests) count += m.permissions.size();
  return count;
}

// "core:window" gives "window" and "opener" stays as it is. Only one leading prefix is removed,
// and the result views the caller's text.
std::string_view component_name(std::string_view manifest) {
  constexpr std::string_view core_prefix = "core:";
  if (manifest.starts_with(core_prefix)) manifest.remove_prefix(core_prefix.size());
  return manifest;
}

// Example: command_key("core:window", "set_title") gives "plugin:window|set_title".
std::string command_key(std::string_view manifest, std::string_view command) {
  return "plugin:" + std::string(component_name(manifest)) + "|" + std::string(command);
}

PermissionCatalogue permission_catalogue() {
  PermissionCatalogue catalogue;
  // The core's own manifest only gathers the default sets of its components.
  const std::vector<ComponentCommands> components = component_commands();
  // Its default set ends up as "core:app:default", "core:event:default", and so on. The resolver
  // splits each entry at its last colon.
  PermissionManifest core{"core", {}, {}};
  for (const auto& component : components) {
    // Only "core:" components join it, so the opener, updater and window-state sets stay out of
    // the core default set.
    if (component.manifest.starts_with("core:")) core.default_set.push_back(std::string(component.manifest) + ":default");
  }
  catalogue.manifests.push_back(std::move(core));

  for (const auto& component : components) {
    PermissionManifest manifest = manifest_of(component);
    // The opener is the only manifest given a scope permission. It comes after the sorted
    // allow/deny pairs and is added to the end of the default set.
    if (manifest.name == "opener") {
      manifest.permissions.push_back(opener_default_urls());
      manifest.default_set.push_back("allow-default-urls");
    }
    catalogue.manifests.push_back(std::move(manifest));
  }
  return catalogue;
}

}  // namespace qiv::context
