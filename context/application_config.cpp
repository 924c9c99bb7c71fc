/*
 * Builds the compiled-in configuration: one main window, a policy built from the build's origin
 * settings, bundle icons and an updater section under plugins. Every other member keeps the
 * neutral default from its type.
 */
#include "context/application_config.hpp"

#include "context/build_settings.hpp"
#include "context/content_security_policy.hpp"
#include "context/update_section.hpp"

namespace qiv::context {

namespace {

WindowConfig main_window() {
  WindowConfig w;
  w.label = "main";  // the permission table and the window-state file key on it
  w.create = true;
  w.url = "index.html";
  w.title = "QIV";
  w.width = 900;
  w.height = 700;
  w.min_width = 640;
  w.min_height = 480;
  w.resizable = true;
  w.maximizable = true;
  w.minimizable = true;
  w.closable = true;
  w.focus = true;
  w.visible = true;
  w.decorations = true;
  w.shadow = true;
  w.drag_drop_enabled = true;
  w.general_autofill_enabled = true;
  return w;
}

SecurityConfig security() {
  SecurityConfig s;
  // The designated initializers must follow the member order of PolicyOrigins.
  s.csp = content_security_policy({
      .fonts_stylesheet = build_settings::fonts_stylesheet_origin,
      .fonts_files = build_settings::fonts_files_origin,
      .release_hosting = build_settings::release_origin,
  });
  return s;
}

BundleConfig bundle() {
  BundleConfig b;
  b.active = true;
  b.targets = "all";
  b.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
            "icons/icon.icns", "icons/icon.ico", "icons/icon.png"};
  return b;
}

}  // namespace

ApplicationConfig make_application_config() {
  ApplicationConfig config;
  config.product_name = "QIV";
  // The version must parse as a semantic version, or the context builder throws at start-up.
  config.version = "0.1.0";
  // Changing the identifier moves the web-view profile, and with it every user's stored data.
  config.identifier = "com.quillbarrow.qiv";
  // Permission resolution uses the label of the first window, so this window must stay first.
  config.app.windows = {main_window()};
  config.app.security = security();
  config.build.frontend_dist = "../web";
  config.bundle = bundle();
  // The only component settings; they stay JSON so the updater reads its own section at run time.
  config.plugins = {
      {"updater", make_update_section(build_settings::release_origin, build_settings::update_pubkey)},
  };
  return config;
}

}  // namespace qiv::context
