#pragma once
// Who the application is, as the shell's application-information commands report it.

#include <string>

#include "context/semantic_version.hpp"

namespace qiv::context {

struct PackageIdentity {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace qiv::context
