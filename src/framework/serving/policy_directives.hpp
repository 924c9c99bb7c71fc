#pragma once
// A content-security policy as an ordered map from directive name to its sources.

#include <string>
#include <string_view>
#include <vector>

namespace qiv::framework {

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

class PolicyDirectives {
 public:
  // Split at ';', each piece trimmed and split at blanks: the name, then its sources.
  // A repeated name keeps its last sources.
  static PolicyDirectives parse(std::string_view policy);

  // The directive of that name, added at the end with no sources when missing.
  PolicyDirective& directive(std::string_view name);

  // "name source source; name source", nothing after the last directive.
  std::string write() const;

  const std::vector<PolicyDirective>& entries() const { return entries_; }

 private:
  std::vector<PolicyDirective> entries_;
};

}  // namespace qiv::framework
