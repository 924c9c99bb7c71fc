#pragma once
// The script the shell puts into every document before the page's own: the invoke key, the
// labels of the page's window and web view, and the read-only flag saying the page runs in the shell.

#include <string>
#include <string_view>

namespace qiv::framework {

struct BridgeIdentity {
  std::string_view invoke_key;
  std::string_view window_label;
  std::string_view web_view_label;
};

std::string bridge_script(const BridgeIdentity& identity);

}  // namespace qiv::framework
