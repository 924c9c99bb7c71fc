#pragma once
// From the path of a request to the packed table's keys.

#include <string>
#include <string_view>

namespace qiv::framework {

// The request path ("/" + URL path) as a file path: one trailing '/' dropped, percent-decoded
// with UTF-8 repair, "index.html" when empty, one leading '/' dropped.
std::string file_path_of(std::string_view request_path);

// The table key of a file path: segments split at '/' and '\', empty and "." segments left out,
// ".." kept, joined with '/' behind a leading '/'. No segment can climb out: keys only name
// entries of the table.
std::string asset_key_of(std::string_view file_path);

}  // namespace qiv::framework
