#include "media/picture_fetch.hpp"

#include <cstring>

#include "media/cover.hpp"
#include "media/picture_head.hpp"

namespace nimbara {
namespace {

CommandResult picture_answer(const std::string& bytes) {
    std::optional<PictureHead> head = read_picture_head(bytes);
    if (!head) return CommandResult::failure("bukan gambar PNG, JPEG, GIF atau WebP");
    if (!picture_size_allowed(*head))
        return CommandResult::failure("gambar terlalu besar (" + std::to_string(head->width) +
                                      " × " + std::to_string(head->height) + " piksel)");
    std::string address = "data:";
    address.append(head->type).append(";base64,").append(base64_encode(bytes));
    return CommandResult::success(std::move(address));
}

}  // namespace

void fetch_picture(const FetchPictureOptions& options, const std::string& url,
                   std::function<void(CommandResult)> done) {
    if (url.size() < 8 || std::memcmp(url.data(), "https://", 8) != 0)
        return done(CommandResult::failure("hanya alamat https yang diizinkan"));

    HttpRequest request;
    request.url = url;
    request.timeout = options.timeout;
    request.require_success = true;
    request.max_body = kMaxPictureBytes;
    request.public_only = true;
    options.client().get(std::move(request), [done = std::move(done)](const HttpResult& r) {
        using Kind = HttpResult::Kind;
        switch (r.kind) {
            case Kind::Complete:
                return done(picture_answer(r.body));
            case Kind::SendFailed:
                return done(CommandResult::failure("gagal terhubung: " + r.error));
            case Kind::StatusRejected:
                return done(
                    CommandResult::failure("server menjawab HTTP " + std::to_string(r.status)));
            case Kind::ReadFailed:
                return done(CommandResult::failure(r.error));
            case Kind::TooLarge:
                return done(CommandResult::failure("gambar terlalu besar (maks 5 MB)"));
        }
    });
}

void register_picture_commands(Dispatcher& dispatcher, FetchPictureOptions options) {
    dispatcher.on_task("fetch_picture", [options = std::move(options)](const Args& args,
                                                                       const Reply& reply) {
        fetch_picture(options, args.str("url"), [reply](CommandResult r) { reply(std::move(r)); });
    });
}

}  // namespace nimbara
