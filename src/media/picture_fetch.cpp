/*
 * Answers fetch_picture by handing the address to the shared HTTPS download with this module's
 * size cap and error text, then turning the bytes into a data address or an error through
 * picture_answer.
 */
#include "media/picture_fetch.hpp"

#include "media/cover.hpp"
#include "media/picture_head.hpp"
#include "net/fetch_text.hpp"

namespace nimbara {
namespace {

CommandResult picture_answer(const std::string& bytes) {
    std::optional<PictureHead> head = read_picture_head(bytes);
    // The type is judged by the bytes alone, so an SVG fails here whatever the server calls it.
    if (!head) return CommandResult::failure("bukan gambar PNG, JPEG, GIF atau WebP");
    // Width and height come from the head alone, before the page decodes anything; the error names
    // both, as in "20000 × 20000".
    if (!picture_size_allowed(*head))
        return CommandResult::failure("gambar terlalu besar (" + std::to_string(head->width) +
                                      " × " + std::to_string(head->height) + " piksel)");
    return CommandResult::success(data_address(head->type, bytes));
}

}  // namespace

void fetch_picture(const FetchPictureOptions& options, const std::string& url,
                   std::function<void(CommandResult)> done) {
    fetch_https(options.client,
                {url, options.timeout, kMaxPictureBytes, true, "gambar terlalu besar (maks 5 MB)"},
                picture_answer, std::move(done));
}

void register_picture_commands(Dispatcher& dispatcher, FetchPictureOptions options) {
    dispatcher.on_task("fetch_picture", [options = std::move(options)](const Args& args,
                                                                       const Reply& reply) {
        fetch_picture(options, args.str("url"), [reply](CommandResult r) { reply(std::move(r)); });
    });
}

}  // namespace nimbara
