#pragma once
// The link-opener component: hands certain clicked links to the system's default handler.

#include "framework/component.hpp"

namespace qiv::framework {

struct LinkOpenerOptions {
  bool open_clicked_links = false;  // the page-side click handling
};

class LinkOpener final : public Component {
 public:
  explicit LinkOpener(LinkOpenerOptions options) : options_(options) {}

  std::string_view name() const override { return "opener"; }
  // Keeps the platform and the scope of addresses it may open; the scope stays empty, admitting
  // nothing, when the permission table gives the opener none.
  std::optional<std::string> setup(const ComponentSetup& setup) override;
  // The click script, when link handling is on.
  std::vector<std::string> initialisation_scripts() const override;

  // "open_url" and "reveal_item_in_dir"; "open_path" is the access check's to refuse.
  bool offers(std::string_view command) const override;
  void start_command(std::string_view command, const nlohmann::json& arguments, const CommandCaller& caller,
                     CommandReply reply) override;

  const LinkOpenerOptions& options() const { return options_; }

 private:
  void open_url(const nlohmann::json& arguments, CommandReply reply);
  void reveal_item(const nlohmann::json& arguments, CommandReply reply);

  LinkOpenerOptions options_;
  platform::Platform* platform_ = nullptr;
  context::Scope scope_;
};

}  // namespace qiv::framework
