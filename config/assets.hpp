#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// One file built into the program: the front end (under "/") and the icons (under "/_icons/").
struct EmbeddedFile {
    const char* path;
    const char* content_type;
    const unsigned char* data;
    std::size_t size;        // stored bytes
    std::size_t plain_size;  // bytes once decompressed
    bool brotli;             // stored Brotli-compressed
};

extern const EmbeddedFile kEmbeddedFiles[];  // sorted by path
extern const std::size_t kEmbeddedFileCount;

const EmbeddedFile* find_embedded(std::string_view path);

// The plain bytes of an entry; nullopt when its compressed data is damaged.
std::optional<std::string> embedded_bytes(const EmbeddedFile& file);

// A request path as the page asks for it ("/", "/index.html?x#y") to a table path.
std::string asset_path_of(std::string_view request_path);

}  // namespace nimbara
