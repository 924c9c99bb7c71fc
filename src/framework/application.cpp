#include "framework/application.hpp"

#include <cstdio>
#include <utility>
#include <variant>

#include "framework/bridge/bridge_script.hpp"
#include "framework/window/compositing_rule.hpp"
#include "framework/window/interface_language.hpp"
#include "framework/window/download_rule.hpp"
#include "framework/window/missing_runtime_dialog.hpp"
#include "framework/serving/private_origin.hpp"
#include "framework/window/profile_folder.hpp"
#include "framework/window/window_settings.hpp"

namespace qiv::framework {
namespace {

FileHostSettings file_host_settings(const context::SecurityConfig& security) {
  // The web view's form of the private origin is the internal form too, so the cut in the
  // file host takes the same text off that the web view puts on.
  return framework::file_host_settings(security, std::string(private_origin),
                                       std::string(private_origin));
}

platform::Icon icon_of(const context::WindowIcon& icon) { return {icon.rgba, icon.width, icon.height}; }

template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};

}  // namespace

Application::Application(platform::Platform& platform, context::ApplicationContext context,
                         std::vector<std::unique_ptr<Component>> components, std::string invoke_key)
    : platform_(platform),
      context_(std::move(context)),
      components_(std::move(components)),
      invoke_key_(std::move(invoke_key)),
      file_host_(context_.assets, file_host_settings(context_.config.app.security),
                 [&platform](std::span<std::uint8_t> buffer) { return platform.fill_random(buffer); }),
      commands_(context_.authority, invoke_key_, components_) {}

platform::Result<int> Application::run() {
  // Chosen before the loop: the runtime may settle its drawing when it starts.
  compositing_ = compositing_for(platform_.graphics_devices());
  platform_.watch_end_requests([this] { end_requested(); });
  if (auto ended = claim_profile()) return *ended;
  if (auto error = platform_.make_event_loop(compositing_)) return platform::Error{"failed to make the event loop: " + error->message};
  // Only remembered here; a missing runtime is reported when the first web view is made.
  runtime_available_ = platform_.web_runtime_available();

  const nlohmann::json& plugins = context_.config.plugins;
  for (const auto& component : components_) {
    const nlohmann::json* settings = nullptr;
    if (plugins.is_object()) {
      auto member = plugins.find(std::string(component->name()));
      if (member != plugins.end()) settings = &*member;
    }
    const auto& scopes = context_.authority.table().global_scopes;
    const auto scope = scopes.find(component->name());
    const context::Scope* global_scope = scope != scopes.end() ? &scope->second : nullptr;
    if (auto error = component->setup({settings, context_.config.identifier, platform_, global_scope})) {
      return platform::Error{"failed to initialise the " + std::string(component->name()) +
                             " component: " + *error};
    }
  }

  const int code = platform_.run_event_loop([this] { create_windows(); });
  // A failed start-up ends without the exit event, so nothing is saved from that run.
  if (start_up_failed_) return code;
  for (const auto& component : components_) component->exit();
  return code;
}

// One QIV per profile, settled before anything of the profile is read or written: a second start
// brings the running window to the front and ends, before any component runs, so it neither makes
// a window nor writes the window state. Gives the code to end with when another process runs.
std::optional<int> Application::claim_profile() {
  profile_ = prepare_profile_folder(platform_.local_data_folder(), context_.config.identifier);
  // Without a folder of its own there is nothing to claim; one that cannot be made is reported
  // as the window is made, as before.
  if (!*profile_ || !profile_->value()) return std::nullopt;
  auto claim = platform_.claim_profile(*profile_->value(), [self = std::weak_ptr(self_)] {
    if (auto application = self.lock()) (*application)->present_windows();
  });
  return std::visit(
      Overloaded{
          [](const platform::ProfileClaimed&) -> std::optional<int> { return std::nullopt; },
          [](const platform::ProfileHandedOver&) -> std::optional<int> { return 0; },
          [](const platform::ProfileUnreachable& unreachable) -> std::optional<int> {
            std::fprintf(stderr,
                         "QIV is already running on this profile, but its window could not be brought to "
                         "the front: %s\n",
                         unreachable.reason.c_str());
            return 101;
          },
          [](const platform::ProfileUnguarded& unguarded) -> std::optional<int> {
            // Refusing to start would lock the user out of the data; a second start stays possible.
            std::fprintf(stderr, "QIV runs without its guard against a second start on this profile: %s\n",
                         unguarded.reason.c_str());
            return std::nullopt;
          },
      },
      claim);
}

// A later start on the profile asked for the window: raised, restored and focused, or so once it
// is made when the request came first.
void Application::present_windows() {
  bool presented = false;
  for (const auto& made : windows_) {
    if (!made->open()) continue;
    made->window->show(true);
    presented = true;
  }
  if (!presented) present_when_made_ = true;
}

void Application::create_windows() {
  for (std::size_t index = 0; index < context_.config.app.windows.size(); ++index) {
    if (!context_.config.app.windows[index].create) continue;
    auto window = create_window(index);
    if (!window) return fail_start_up(window.error().message);
    windows_.push_back(std::move(window.value()));
    OpenWindow& made = *windows_.back();
    for (const auto& component : components_) component->window_ready(made.label(), *made.window);
    if (context_.config.app.windows[index].visible) made.window->show(context_.config.app.windows[index].focus);
  }
  context_.assets.setup();
  if (std::exchange(present_when_made_, false)) present_windows();
}

platform::Result<std::unique_ptr<OpenWindow>> Application::create_window(std::size_t index) {
  const auto& settings = context_.config.app.windows[index];
  const auto& profile = *profile_;
  if (!profile) return profile.error();

  auto made = std::make_unique<OpenWindow>(settings.label, *this, platform_);
  auto window = platform_.create_window(window_options(settings, icon_of(context_.default_window_icon)), *made);
  if (!window) return window.error();
  made->window = std::move(window.value());

  if (!runtime_available_) {
    platform_.show_error_dialog(missing_runtime_dialog(platform_.web_runtime()));
    return platform::Error{missing_runtime_error(platform_.web_runtime())};
  }

  platform::WebViewOptions options = web_view_options(settings);
  options.profile_folder = profile.value();
  options.schemes.push_back({std::string(private_scheme), [this](const platform::ResourceRequest& request) {
                               return file_host_.respond(request);
                             }});
  options.initialisation_scripts = initialisation_scripts(settings.label);
  // The web view is the window's only one and carries its label.
  options.bridge = platform::BridgeChannel{
      std::string(bridge_channel_name),
      [this, label = settings.label](const platform::BridgeMessage& message, platform::BridgeReply reply) {
        commands_.answer(message, label, label, std::move(reply));
      }};
  options.language = interface_language([this](std::string_view name) { return platform_.environment_variable(name); });
  options.downloads = download_handler(platform_);
  options.picker_folder = picker_folder(platform_);
  options.compositing = compositing_;
  auto web_view = made->window->create_web_view(options);
  if (!web_view) return web_view.error();
  made->web_view = std::move(web_view.value());
  made->web_view->navigate(std::string(page_address));
  return made;
}

std::vector<std::string> Application::initialisation_scripts(std::string_view label) const {
  std::vector<std::string> scripts{bridge_script({invoke_key_, label, label})};
  for (const auto& component : components_) {
    for (std::string& script : component->initialisation_scripts()) scripts.push_back(std::move(script));
  }
  return scripts;
}

void Application::fail_start_up(const std::string& error) {
  start_up_failed_ = true;
  std::fprintf(stderr, "Failed to setup app: %s\n", error.c_str());
  platform_.exit_event_loop(101);
}

// The session's end, the terminal's or a stop takes the path of a close, so that the page finishes
// leaving and the window state is kept as when the user closes the window.
void Application::end_requested() {
  bool any_open = false;
  for (const auto& window : windows_) {
    if (!window->open()) continue;
    any_open = true;
    window->close_requested();
  }
  // Before the window is made there is nothing to wait for.
  if (!any_open) platform_.exit_event_loop(0);
}

void Application::window_event(OpenWindow& window, const WindowEvent& event) {
  for (const auto& component : components_) component->window_event(window.label(), event);
}

void Application::window_destroyed(OpenWindow& gone) {
  for (const auto& component : components_) component->window_destroyed(gone.label());
  for (const auto& window : windows_) {
    if (window->open()) return;
  }
  // The last window is gone, and nothing in the shell keeps the application from exiting.
  platform_.exit_event_loop(0);
}

}  // namespace qiv::framework
