#include "framework/components/link_opener.hpp"

#include "framework/components/link_intercept_script.hpp"

namespace qiv::framework {

std::vector<std::string> LinkOpener::initialisation_scripts() const {
  if (!options_.open_clicked_links) return {};
  return {link_intercept_script()};
}

}  // namespace qiv::framework
