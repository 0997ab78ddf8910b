/*
 * Looks up files compiled into the program by path and turns their stored bytes into plain bytes.
 * It also maps request paths, as the page sends them, to the paths of the table that find_embedded
 * searches.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

namespace nimbara {

const EmbeddedFile* find_embedded(std::string_view path) {
    const EmbeddedFile* begin = kEmbeddedFiles;
    const EmbeddedFile* end = kEmbeddedFiles + kEmbeddedFileCount;
    // A binary search, which holds only while kEmbeddedFiles is sorted by string_view comparison;
    // anything but an exact match gives null.
    auto it = std::lower_bound(begin, end, path, [](const EmbeddedFile& f, std::string_view p) {
        return std::string_view(f.path) < p;
    });
    return (it != end && std::string_view(it->path) == path) ? it : nullptr;
}

std::optional<std::string> embedded_bytes(const EmbeddedFile& file) {
    if (!file.brotli) return std::string(reinterpret_cast<const char*>(file.data), file.size);
    // The buffer is exactly plain_size bytes. Data that decodes to more bytes fails, and fewer is
    // refused by the size check.
    std::string out(file.plain_size, '\0');
    std::size_t decoded = out.size();
    auto result = BrotliDecoderDecompress(file.size, file.data, &decoded,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.plain_size) return std::nullopt;
    return out;
}

std::string asset_path_of(std::string_view request_path) {
    auto cut = request_path.find_first_of("?#");
    if (cut != std::string_view::npos) request_path = request_path.substr(0, cut);
    // The query and fragment are cut first, so "?v=1" alone gives "/index.html"; "a.js" becomes
    // "/a.js".
    if (request_path.empty() || request_path == "/") return "/index.html";
    std::string path(request_path);
    if (path.front() != '/') path.insert(path.begin(), '/');
    return path;
}

}  // namespace nimbara
