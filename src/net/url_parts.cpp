#include "net/url_parts.hpp"

#include <curl/curl.h>

#include <memory>

#include "core/text.hpp"

namespace nimbara {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
    CurlText() = default;
    CurlText(const CurlText&) = delete;
    CurlText& operator=(const CurlText&) = delete;
};

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::optional<UrlParts> read_url(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    if (!u) return std::nullopt;
    std::string text(url);
    if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    CurlText host;
    if (curl_url_get(u.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) return std::nullopt;
    if (!is_ascii(host.text)) {
        // libcurl hands the resolver, or the proxy, the name its IDN mapping gives: fullwidth
        // letters and digits and the other full stops become plain ones ("localhost",
        // "127.0.0.1"), which the URL reader then has to see as such. A name it cannot map does
        // not go out at all.
        CurlText mapped;
        if (curl_url_get(u.get(), CURLUPART_URL, &mapped.text, CURLU_PUNYCODE) != CURLUE_OK ||
            !is_ascii(mapped.text))
            return std::nullopt;
        return read_url(mapped.text);
    }
    CurlText scheme, port;
    if (curl_url_get(u.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        curl_url_get(u.get(), CURLUPART_PORT, &port.text, CURLU_DEFAULT_PORT) != CURLUE_OK)
        return std::nullopt;
    UrlParts parts{lower_ascii(scheme.text), lower_ascii(host.text), port.text};
    if (parts.host.size() > 1 && parts.host.back() == '.') parts.host.pop_back();
    return parts;
}

}  // namespace nimbara
