/*
 * Fetches the bytes behind a player's cover address. CoverReader::read picks the source by scheme:
 * local files go through read_cover_file, data addresses through the shared decoder, and http(s)
 * addresses through download. download keeps at most one request in flight and remembers the
 * address it belongs to, so later reads can pick up its answer.
 */
#include "media/linux/cover_source.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>

#include "media/cover.hpp"
#include "net/http_client.hpp"

namespace nimbara {
namespace {

bool has_scheme(std::string_view address, std::string_view scheme) {
    // The scheme must be followed directly by ':'. Only the address side is lower-cased, so
    // schemes are passed in lower case. "https:" fails the "http" test at its fifth character.
    if (address.size() <= scheme.size() || address[scheme.size()] != ':') return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = address[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != scheme[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> read_cover_file(std::string_view address) {
    std::string uri(address);
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    // Only an address with no host, an empty host or localhost is opened; any other host is not.
    bool local = !host || !*host || std::string_view(host) == "localhost";
    g_free(host);
    if (!path) return std::nullopt;
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer. fstat below then rejects anything
    // that is not a regular file.
    int fd = local ? ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
    g_free(path);
    if (fd < 0) return std::nullopt;

    std::optional<std::string> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= kMaxCoverBytes) {
        // Read what fstat promised and no more, even if the file grows meanwhile.
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A read interrupted by a signal is retried. End of file or an error stops the loop
            // with what was read so far.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        if (!bytes.empty()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

std::optional<std::string> CoverReader::read(std::string_view address) {
    if (address != pending_address_) {
        // Another track: what was on its way for the last one is no longer wanted.
        pending_address_.clear();
        pending_ = {};
    }
    if (has_scheme(address, "file")) return read_cover_file(address);
    if (has_scheme(address, "data")) return decode_data_address(address);
    if (has_scheme(address, "http") || has_scheme(address, "https")) return download(address);
    return std::nullopt;
}

std::optional<std::string> CoverReader::download(std::string_view address) {
    if (!pending_.valid()) {
        HttpRequest request;
        request.url = std::string(address);
        request.timeout = kCoverDownloadTimeout;
        request.require_success = true;
        request.max_body = kMaxCoverBytes;
        // The promise is shared with the callback, so a late answer after a track change still has
        // a promise to fulfil.
        auto answer = std::make_shared<std::promise<HttpResult>>();
        pending_ = answer->get_future();
        pending_address_ = std::string(address);
        http_.get(std::move(request), [answer](HttpResult r) { answer->set_value(std::move(r)); });
    }
    // Returns after at most wait_. pending_ stays valid, so the next read of this address skips
    // starting a new request.
    if (pending_.wait_for(wait_) != std::future_status::ready) return std::nullopt;
    HttpResult r = pending_.get();
    pending_ = {};
    pending_address_.clear();
    // Incomplete results and empty bodies count as no cover.
    if (!r.complete() || r.body.empty()) return std::nullopt;
    return std::move(r.body);
}

}  // namespace nimbara
