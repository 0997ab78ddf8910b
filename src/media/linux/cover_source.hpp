#pragma once

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.hpp"

namespace nimbara {

// A cover download may take this long in all.
inline constexpr std::chrono::milliseconds kCoverDownloadTimeout{3000};
// The most one read waits for a download, so that a slow or silent cover server holds the media
// watcher's cycle only this long.
inline constexpr std::chrono::milliseconds kCoverWait{300};

// The picture bytes a player's art address names: a local file (regular files only), a "data:"
// address, or an http(s) download through the given client; any other scheme gives nothing.
// Nothing larger than the cover limit is read in full. A download that has not ended within the
// wait goes on by itself and is looked at again by the next read of the same address, which
// asks the server again only once it has ended. Used from one thread.
class CoverReader {
  public:
    explicit CoverReader(HttpClient& http, std::chrono::milliseconds wait = kCoverWait)
        : http_(http), wait_(wait) {}

    std::optional<std::string> read(std::string_view address);

  private:
    std::optional<std::string> download(std::string_view address);

    HttpClient& http_;
    std::chrono::milliseconds wait_;
    std::string pending_address_;
    std::future<HttpResult> pending_;
};

// A local file named by a "file:" address, opened without blocking (a FIFO never stalls the
// caller); regular files of 1 byte up to the cover limit only.
std::optional<std::string> read_cover_file(std::string_view address);

}  // namespace nimbara
