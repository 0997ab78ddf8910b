// The program's own URI scheme: the embedded front end, and "not found" for anything else.
#include <libsoup/soup.h>

#include <string>

#include "assets.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace nimbara {
namespace {

// What one request answers with: status, content type and body bytes.
struct Served {
    int status;
    const char* content_type;
    std::string body;
};

// A null path is looked up as "/". Files under /_icons/, unknown paths and files whose bytes
// cannot be had all answer 404, with the looked-up path in the body.
Served look_up(const char* raw_path) {
    std::string path = asset_path_of(raw_path ? raw_path : "/");
    const EmbeddedFile* file = find_embedded(path);
    // The icons are embedded for the host's windows and tray, not for the page.
    if (file && !g_str_has_prefix(file->path, "/_icons/")) {
        if (std::optional<std::string> bytes = embedded_bytes(*file))
            return {200, file->content_type, std::move(*bytes)};
    }
    return {404, "text/plain; charset=utf-8", "not found: " + path};
}

// The GBytes points into a heap string and deletes it in its free function, so the body is not
// copied. Dropping this function's reference leaves the stream holding the bytes.
GInputStream* stream_of(std::string body) {
    auto* heap = new std::string(std::move(body));
    GBytes* owned = g_bytes_new_with_free_func(
        heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(owned);
    g_bytes_unref(owned);
    return stream;
}

}  // namespace

// The size is read before the body is moved into the stream. Status, content type and headers are
// set before the request is finished, and afterwards this function drops its own references to the
// response and the stream.
void serve_app_file(WebKitURISchemeRequest* request) {
    Served served = look_up(webkit_uri_scheme_request_get_path(request));
    auto size = static_cast<gint64>(served.body.size());
    GInputStream* stream = stream_of(std::move(served.body));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(served.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, served.content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served.content_type);
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "nimbara://app");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace nimbara
