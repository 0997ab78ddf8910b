// What every request shares: the client's configuration, the handle's options, the proxy for
// each address, and how failures are described and answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <stdexcept>

#include "core/text.hpp"
#include "net/http_transfer.hpp"
#include "net/test_hooks.hpp"
#include "net/url_parts.hpp"

namespace nimbara {
namespace http_detail {

bool iequals_prefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

Slist make_slist(const std::vector<std::string>& items) {
    curl_slist* list = nullptr;
    for (const auto& item : items) {
        curl_slist* grown = curl_slist_append(list, item.c_str());
        if (!grown) {
            curl_slist_free_all(list);
            throw std::runtime_error("out of memory");
        }
        list = grown;
    }
    return Slist(list);
}

bool is_success(long status) {
    return status >= 200 && status <= 299;
}

long status_of_line(std::string_view line) {
    auto space = line.find(' ');
    long code = 0;
    if (space != std::string_view::npos)
        for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
            code = code * 10 + (line[i] - '0');
    return code;
}

std::string origin_of(std::string_view url) {
    std::optional<UrlParts> parts = read_url(url);
    if (!parts) return lower_ascii(url);  // never started: it cannot hold a connection
    return parts->scheme + "://" + parts->host + ":" + parts->port;
}

bool is_loopback_host(std::string_view host) {
    std::string name = lower_ascii(host);
    if (name.size() > 1 && name.back() == '.') name.pop_back();  // the same name
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    if (name == "localhost" || name.ends_with(".localhost")) return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) {
        std::uint32_t a = ntohl(v4.s_addr);
        return (a >> 24) == 127 || a == 0;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_UNSPECIFIED(&v6)) return true;
    if (!IN6_IS_ADDR_V4MAPPED(&v6)) return false;
    const std::uint8_t* b = v6.s6_addr;
    return b[12] == 127 || (b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] == 0);
}

bool plain_coding(std::string_view value, bool transfer) {
    while (!value.empty()) {
        std::size_t comma = value.find(',');
        std::string coding = lower_ascii(trim(value.substr(0, comma)));
        if (!coding.empty() && coding != "identity" && !(transfer && coding == "chunked"))
            return false;
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return true;
}

}  // namespace http_detail

ClientConfig ClientConfig::from_environment(const ProxySettings::Env& env) {
    ClientConfig c;
    c.proxies = ProxySettings::from_environment(env);
    ClientTestRoute route = ClientTestRoute::from_environment(env);
    c.connect_to = std::move(route.connect_to);
    c.ca_file = std::move(route.ca_file);
    return c;
}

ClientConfig ClientConfig::from_process_environment() {
    return from_environment(process_environment);
}

// What every request shares. Redirects are never left to libcurl: GETs follow them here, hop
// by hop, so that each hop gets its own proxy choice and the whole chain shares one deadline;
// streams do not follow them at all.
// libcurl's own sockets stay open across exec: a web process the engine starts while a
// connection is open would hold it, and closing it here would then not end it (a stopped chat's
// stream went on for as long as the new page lived).
namespace {
curl_socket_t open_socket_closed_on_exec(void*, curlsocktype, curl_sockaddr* address) {
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}
}  // namespace

void HttpClient::Impl::set_common_options(Transfer& t, curl_slist* header_lines,
                                          curl_write_callback on_head,
                                          curl_write_callback on_data) {
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, header_lines);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // An explicit (possibly empty) proxy and no-proxy list keep libcurl from reading the
    // environment itself.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_head);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    if (connect_to) curl_easy_setopt(e, CURLOPT_CONNECT_TO, connect_to.get());
    if (!config.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, config.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, open_socket_closed_on_exec);
}

void HttpClient::Impl::aim(Transfer& t) {
    curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    std::string proxy = config.proxies.for_url(t.url);
    curl_easy_setopt(t.easy, CURLOPT_PROXY, proxy.c_str());
    t.direct = proxy.empty();
}

// Addresses may carry secrets (calendar feeds).
std::string HttpClient::Impl::describe(const Transfer& t, CURLcode code) {
    std::string text = t.error;
    if (text.empty() || text.find(t.url) != std::string::npos ||
        text.find(t.request.url) != std::string::npos)
        text = curl_easy_strerror(code);
    return text;
}

void HttpClient::Impl::fail(Transfer& t, HttpResult::Kind kind, std::string error) {
    if (t.stream) {
        StreamEnd end;
        end.kind = kind == HttpResult::Kind::ReadFailed ? StreamEnd::Kind::ReadFailed
                                                        : StreamEnd::Kind::SendFailed;
        end.error = std::move(error);
        return end_stream(t, std::move(end));
    }
    HttpResult r;
    r.kind = kind;
    r.error = std::move(error);
    deliver(t, std::move(r));
}

}  // namespace nimbara
