#include "net/fetch_text.hpp"

#include <cstring>

#include "core/text.hpp"

namespace nimbara {

void fetch_text(const FetchTextOptions& options, const std::string& url,
                std::function<void(CommandResult)> done) {
    // Byte for byte and before any network activity: no other scheme, no other spelling.
    if (url.size() < 8 || std::memcmp(url.data(), "https://", 8) != 0)
        return done(CommandResult::failure("hanya alamat https yang diizinkan"));

    HttpRequest request;
    request.url = url;
    request.timeout = options.timeout;
    request.require_success = true;
    request.max_body = kFetchTextLimit;
    options.client().get(std::move(request), [done = std::move(done)](const HttpResult& r) {
        using Kind = HttpResult::Kind;
        switch (r.kind) {
            case Kind::Complete:
                return done(CommandResult::success(decode_text(r.body)));
            case Kind::SendFailed:
                return done(CommandResult::failure("gagal terhubung: " + r.error));
            case Kind::StatusRejected:
                return done(
                    CommandResult::failure("server menjawab HTTP " + std::to_string(r.status)));
            case Kind::ReadFailed:
                return done(CommandResult::failure(r.error));
            case Kind::TooLarge:
                return done(CommandResult::failure("data terlalu besar (maks 5 MB)"));
        }
    });
}

void register_net_commands(Dispatcher& dispatcher, FetchTextOptions options) {
    dispatcher.on_task(
        "fetch_text", [options = std::move(options)](const Args& args, const Reply& reply) {
            fetch_text(options, args.str("url"), [reply](CommandResult r) { reply(std::move(r)); });
        });
}

}  // namespace nimbara
