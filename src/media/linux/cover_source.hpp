#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

class HttpClient;

// The picture bytes a player's art address names: a local file (regular files only), a "data:"
// address, or an http(s) download through the given client; any other scheme gives nothing.
// Nothing larger than the cover limit is read in full.
std::optional<std::string> read_cover(std::string_view address, HttpClient& http);

// A local file named by a "file:" address, opened without blocking (a FIFO never stalls the
// caller); regular files of 1 byte up to the cover limit only.
std::optional<std::string> read_cover_file(std::string_view address);

}  // namespace nimbara
