#pragma once
// The running application: owns the context, the components and the windows until the
// process ends.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/application_context.hpp"
#include "framework/bridge/command_channel.hpp"
#include "framework/component.hpp"
#include "framework/serving/file_host.hpp"
#include "framework/open_window.hpp"
#include "platform/platform.hpp"
#include "platform/result.hpp"

namespace qiv::framework {

class Application final : public WindowEvents {
 public:
  Application(platform::Platform& platform, context::ApplicationContext context,
              std::vector<std::unique_ptr<Component>> components, std::string invoke_key);

  // Makes the event loop, sets the components up and runs the loop; see Builder::run.
  platform::Result<int> run();

  void window_event(OpenWindow& window, const WindowEvent& event) override;
  void window_destroyed(OpenWindow& window) override;

 private:
  std::optional<int> claim_profile();
  void present_windows();
  void create_windows();
  platform::Result<std::unique_ptr<OpenWindow>> create_window(std::size_t index);
  std::vector<std::string> initialisation_scripts(std::string_view label) const;
  void fail_start_up(const std::string& error);
  void end_requested();

  platform::Platform& platform_;
  context::ApplicationContext context_;
  std::vector<std::unique_ptr<Component>> components_;
  std::string invoke_key_;
  FileHost file_host_;
  CommandChannel commands_;
  bool runtime_available_ = false;
  platform::Compositing compositing_ = platform::Compositing::runtime_default;
  bool start_up_failed_ = false;
  // The profile folder as made at start-up; the window's creation reports a failure to make it.
  std::optional<platform::Result<std::optional<std::filesystem::path>>> profile_;
  // A later start asked before the window was made.
  bool present_when_made_ = false;
  // The platform keeps the request's callback for the rest of the process, past this object.
  std::shared_ptr<Application*> self_ = std::make_shared<Application*>(this);
  std::vector<std::unique_ptr<OpenWindow>> windows_;
};

}  // namespace qiv::framework
