/*
 * Runs one https GET for a page command and turns it into a single CommandResult. fetch_https
 * checks the scheme before the client is looked up, fills an HttpRequest from the download's
 * limits, and maps each HttpResult kind either to the caller's answer or to one error text.
 * fetch_text fixes the 5 MiB text case, and register_net_commands exposes it as a task.
 */
#include "net/fetch_text.hpp"

#include <cstring>

#include "core/text.hpp"

namespace nimbara {

void fetch_https(const std::function<HttpClient&()>& client, HttpsDownload download,
                 std::function<CommandResult(const std::string& body)> answer,
                 std::function<void(CommandResult)> done) {
    // Byte for byte and before any network activity: no other scheme, no other spelling.
    const std::string& url = download.url;
    if (url.size() < 8 || std::memcmp(url.data(), "https://", 8) != 0)
        return done(CommandResult::failure("hanya alamat https yang diizinkan"));

    HttpRequest request;
    request.url = url;
    request.timeout = download.timeout;
    request.require_success = true;
    request.max_body = download.max_body;
    request.public_only = download.public_only;
    client().get(
        std::move(request), [answer = std::move(answer), done = std::move(done),
                             too_large = std::move(download.too_large)](const HttpResult& r) {
            using Kind = HttpResult::Kind;
            switch (r.kind) {
                case Kind::Complete:
                    return done(answer(r.body));
                case Kind::SendFailed:
                    return done(CommandResult::failure("gagal terhubung: " + r.error));
                case Kind::StatusRejected:
                    return done(
                        CommandResult::failure("server menjawab HTTP " + std::to_string(r.status)));
                case Kind::ReadFailed:
                    // A body read failure passes the client's text alone, with no connection
                    // prefix.
                    return done(CommandResult::failure(r.error));
                case Kind::TooLarge:
                    return done(CommandResult::failure(too_large));
            }
        });
}

void fetch_text(const FetchTextOptions& options, const std::string& url,
                std::function<void(CommandResult)> done) {
    fetch_https(
        options.client,
        {url, options.timeout, kFetchTextLimit, false, "data terlalu besar (maks 5 MB)"},
        [](const std::string& body) { return CommandResult::success(decode_text(body)); },
        std::move(done));
}

void register_net_commands(Dispatcher& dispatcher, FetchTextOptions options) {
    dispatcher.on_task(
        "fetch_text", [options = std::move(options)](const Args& args, const Reply& reply) {
            fetch_text(options, args.str("url"), [reply](CommandResult r) { reply(std::move(r)); });
        });
}

}  // namespace nimbara
