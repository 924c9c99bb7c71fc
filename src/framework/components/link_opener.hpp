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
  std::optional<std::string> setup(const ComponentSetup&) override { return std::nullopt; }

  const LinkOpenerOptions& options() const { return options_; }

 private:
  LinkOpenerOptions options_;
};

}  // namespace qiv::framework
