#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "core/dispatcher.hpp"
#include "net/http_client.hpp"

namespace nimbara {

inline constexpr std::size_t kFetchTextLimit = std::size_t{5} * 1024 * 1024;

struct FetchTextOptions {
    // The client is looked up on the first request, so it is built only when first needed.
    std::function<HttpClient&()> client = shared_http_client;
    std::chrono::milliseconds timeout{30'000};
};

// One download for a page command: an https address only (byte for byte, before any network
// activity), a success status, the body cap and the time-out; the client is looked up only for an
// address that goes out. `answer` makes the command's answer from the whole body; every failure is
// one error text, `too_large` past the cap.
struct HttpsDownload {
    std::string url;
    std::chrono::milliseconds timeout;
    std::size_t max_body = 0;
    bool public_only = false;  // see HttpRequest
    std::string too_large;
};
void fetch_https(const std::function<HttpClient&()>& client, HttpsDownload download,
                 std::function<CommandResult(const std::string& body)> answer,
                 std::function<void(CommandResult)> done);

// Downloads an https address and answers with its body as text or with one error text.
// `done` is called once, on the HTTP client's thread or (for a refused address) on the caller's.
void fetch_text(const FetchTextOptions& options, const std::string& url,
                std::function<void(CommandResult)> done);

// Registers fetch_text.
void register_net_commands(Dispatcher& dispatcher, FetchTextOptions options = {});

}  // namespace nimbara
