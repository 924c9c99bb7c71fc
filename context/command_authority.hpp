#pragma once
// The permission table and the catalogue it was resolved from, owned by the shell for the life of
// the process. Both are read-only after start-up, so any thread may check calls without a lock.

#include <string_view>
#include <utility>

#include "context/access_check.hpp"
#include "context/permission_catalogue.hpp"
#include "context/permission_table.hpp"

namespace qiv::context {

class CommandAuthority {
 public:
  CommandAuthority(PermissionTable table, PermissionCatalogue catalogue)
      : table_(std::move(table)), catalogue_(std::move(catalogue)) {}

  const PermissionTable& table() const { return table_; }
  const PermissionCatalogue& catalogue() const { return catalogue_; }

  AccessOutcome check(const CommandCall& call, std::string_view invoke_key, const CommandOffered& offered) const {
    return check_access(table_, call, invoke_key, offered);
  }

 private:
  PermissionTable table_;
  PermissionCatalogue catalogue_;
};

}  // namespace qiv::context
