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

// Downloads an https address and answers with its body as text or with one error text.
// `done` is called once, on the HTTP client's thread or (for a refused address) on the caller's.
void fetch_text(const FetchTextOptions& options, const std::string& url,
                std::function<void(CommandResult)> done);

// Registers fetch_text.
void register_net_commands(Dispatcher& dispatcher, FetchTextOptions options = {});

}  // namespace nimbara
