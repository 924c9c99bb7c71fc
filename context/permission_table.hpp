#pragma once
// Which shell commands the application's pages may call, and under which conditions.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/glob_pattern.hpp"

namespace qiv::context {

// Where a call comes from: the application's own pages on the private origin, or anywhere else.
enum class ExecutionContext { local, remote };

// One rule under which a command may be called. A remote grant would also have to name the
// addresses it admits; this system has none, so a remote grant matches nothing.
struct Grant {
  ExecutionContext context = ExecutionContext::local;
  std::vector<GlobPattern> windows;   // the calling window's label must match one of these
  std::vector<GlobPattern> webviews;  // ... or the calling web view's label one of these
  std::optional<std::uint64_t> scope;  // a key of the command scopes

  bool operator==(const Grant&) const = default;
};

// The values a command admits and refuses; their shape is the command's own.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;

  bool operator==(const Scope&) const = default;
};

struct PermissionTable {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed_commands;  // by command key
  std::map<std::string, std::vector<Grant>, std::less<>> denied_commands;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;  // by component name

  bool operator==(const PermissionTable&) const = default;
};

}  // namespace qiv::context
