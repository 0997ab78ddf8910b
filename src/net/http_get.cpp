// Pooled downloads: GETs whose connections are kept and reused, redirects followed hop by hop.
#include <optional>
#include <utility>

#include "core/text.hpp"
#include "net/http_transfer.hpp"
#include "net/url_parts.hpp"

namespace nimbara {
namespace {

using http_detail::Clock;
using http_detail::iequals_prefix;
using http_detail::is_loopback_host;
using http_detail::plain_coding;
using http_detail::status_of_line;
using http_detail::Transfer;

// Only these five codes are followed. Any other 3xx, such as 300 or 304, ends the head as a final
// answer and goes to the caller like any other status.
bool is_followed_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether a Content-Length value (a list of equal numbers counts as one) agrees with any seen
// before; two different lengths leave the body's end unknown.
bool same_length(Transfer& t, std::string_view value) {
    // Each comma-separated item must be all digits. Leading zeros are stripped, so "007, 7" gives
    // one length, "7". An empty item or a non-digit rejects the field.
    while (true) {
        std::size_t comma = value.find(',');
        std::string_view number = trim(value.substr(0, comma));
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
        // Lengths are compared as digit strings rather than parsed, so a huge value cannot
        // overflow. The length kept from an earlier field in the same head must match: "5" then
        // "6" is mixed.
        if (t.length && *t.length != number) return false;
        t.length = std::string(number);
        if (comma == std::string_view::npos) return true;
        value.remove_prefix(comma + 1);
    }
}

// Acts on one whole header field, folded lines joined.
void read_field(Transfer& t, std::string_view field) {
    // The offsets 9, 17, 18 and 15 are the lengths of the matched names. A Location field whose
    // value is blank does not count as seen.
    if (iequals_prefix(field, "location:") && !trim(field.substr(9)).empty())
        t.location_seen = true;
    // Nothing was asked for but the plain body: a compressed one would pass as garbage.
    if (iequals_prefix(field, "content-encoding:") && !plain_coding(field.substr(17), false))
        t.coded = true;
    // Only a transfer coding may be "chunked", because libcurl removes that framing itself.
    if (iequals_prefix(field, "transfer-encoding:") && !plain_coding(field.substr(18), true))
        t.coded = true;
    if (iequals_prefix(field, "content-length:") && !same_length(t, field.substr(15)))
        t.mixed_lengths = true;
}

// libcurl hands over one header line at a time, line ending included. Returning anything other
// than len aborts the transfer, and finish then reads the flags set here.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    std::string_view line(data, len);
    // Lines after the final head, or after a followed redirect's head, are accepted without being
    // read.
    if (t->head_done || t->following) return len;  // trailers
    // Every status line starts a new head, for example after an interim 1xx. All per-head state is
    // reset so that nothing from an earlier head carries over.
    if (line.starts_with("HTTP/")) {
        t->status = status_of_line(line);
        t->location_seen = t->coded = t->mixed_lengths = false;
        t->field.clear();
        t->length.reset();
        return len;
    }
    // A line that begins with a space or a tab goes on with the field before it (the old
    // folding), so a coding cannot hide on a second line.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        // A continuation line that arrives with no field open, such as one right after the status
        // line, is dropped.
        if (!t->field.empty()) t->field.append(" ").append(trim(line));
        return len;
    }
    // A field is acted on only when the next line shows it has no more continuations. The blank
    // line that ends the head therefore flushes the last field, and an empty field matches no
    // prefix.
    read_field(*t, t->field);
    t->field = trim(line);
    if (!t->field.empty()) return len;
    // The state gathered for a 1xx head is discarded at the next status line.
    if (t->status < 200) return len;  // an interim 1xx head
    // A redirect code without a usable Location falls through and is answered as a final status.
    if (is_followed_redirect(t->status) && t->location_seen) {
        t->following = true;
        t->coded = t->mixed_lengths = false;  // its body is skipped, however it is framed
        return len;
    }
    t->head_done = true;
    // The rejection check comes before the coding and length checks, so a rejected answer reports
    // its status rather than how it was framed.
    if (t->request.require_success && (t->status < 200 || t->status > 299)) {
        t->rejected = true;
        return 0;  // stop before the body
    }
    return t->coded || t->mixed_lengths ? 0 : len;
}

// A followed redirect's body is accepted and discarded.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    if (t->following) return len;
    // The limit is exceeded only when the total would go over it. For example, with a limit of 10,
    // a body of 8 and a chunk of 3, the total is 11, so the transfer aborts and nothing more is
    // appended.
    if (t->request.max_body && t->body.size() + len > *t->request.max_body) {
        t->too_large = true;
        return 0;
    }
    t->body.append(data, len);
    return len;
}

// Called once the hop's connection stands, new or reused, before the request goes out.
int on_connected(void* user, char* peer_ip, char* /*local_ip*/, int peer_port, int /*local_port*/) {
    // A null peer address is treated as empty, which is never loopback.
    auto* t = static_cast<Transfer*>(user);
    std::string_view ip = peer_ip ? peer_ip : "";
    // The loopback ban is checked on the first hop only when it is direct and its host was not
    // routed by a test connect_to entry. The peer is remembered only for direct hops.
    if (t->redirects == 0) {
        if (t->request.public_only && t->direct && !t->test_routed && is_loopback_host(ip)) {
            t->refused_peer = true;
            return CURL_PREREQFUNC_ABORT;
        }
        if (t->direct) {
            t->first_ip = std::string(ip);
            t->first_port = peer_port;
        }
        return CURL_PREREQFUNC_OK;
    }
    // Through a proxy this is the proxy, which the user chose; the address was checked instead.
    if (!t->direct || !is_loopback_host(ip)) return CURL_PREREQFUNC_OK;
    // A later hop may reach loopback only if the first hop was itself a direct loopback peer on
    // the same port. When the first hop went through a proxy, first_ip stays empty and this check
    // fails.
    if (is_loopback_host(t->first_ip) && peer_port == t->first_port) return CURL_PREREQFUNC_OK;
    t->refused_peer = true;
    return CURL_PREREQFUNC_ABORT;
}

}  // namespace

// The downgrade test looks at the current hop's address. The loopback exception compares against
// the first requested address, so a chain cannot drift to another local port.
std::optional<std::string> HttpClient::Impl::refuse_redirect(const Transfer& t,
                                                             std::string_view target) {
    if (iequals_prefix(t.url, "https://") && iequals_prefix(target, "http://"))
        return "redirect from https to plain http refused";
    std::optional<UrlParts> to = read_url(target);
    if (!to) return "redirect to an address that cannot be followed";
    if (!is_loopback_host(to->host)) return std::nullopt;
    std::optional<UrlParts> from = read_url(t.request.url);
    if (from && is_loopback_host(from->host) && from->port == to->port) return std::nullopt;
    return "redirect to a local address refused";
}

// Checks that can be made from the address alone run before any handle exists.
void HttpClient::Impl::start(std::unique_ptr<Transfer> t) {
    if (t->stream) return start_stream(std::move(t));
    if (t->request.public_only) {
        std::optional<UrlParts> to = read_url(t->request.url);
        if (to && is_loopback_host(to->host))
            return fail(*t, HttpResult::Kind::SendFailed, "local address refused");
        // For example, host example.org with port 443 gives "example.org:443:". A connect_to entry
        // starting with that string marks the transfer as routed, which exempts it from the peer
        // check in on_connected.
        std::string routed = to ? to->host + ":" + to->port + ":" : std::string();
        for (const std::string& entry : config.connect_to)
            if (!routed.empty() && entry.starts_with(routed)) t->test_routed = true;
    }
    t->easy = curl_easy_init();
    if (!t->easy) return fail(*t, HttpResult::Kind::SendFailed, "out of memory");
    CURL* e = t->easy;
    set_common_options(*t, headers.get(), on_header, on_body);
    curl_easy_setopt(e, CURLOPT_USERAGENT, config.user_agent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Pooled connections idle for longer than idle_seconds are not reused.
    curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, config.idle_seconds);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, on_connected);
    // The Transfer object stays at one address while its unique_ptr moves, so this pointer stays
    // valid across hops.
    curl_easy_setopt(e, CURLOPT_PREREQDATA, t.get());

    t->url = t->request.url;
    begin_hop(std::move(t));
}

void HttpClient::Impl::begin_hop(std::unique_ptr<Transfer> t) {
    t->new_hop();
    CURL* e = t->easy;
    // The timeout is whatever remains of the shared deadline. It is at least 1 ms, because 0 would
    // mean no timeout at all to libcurl.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline - Clock::now());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, left.count())));
    aim(*t);
    // On failure, the Transfer is destroyed when this function returns.
    if (curl_multi_add_handle(multi, e) != CURLM_OK)
        return fail(*t, HttpResult::Kind::SendFailed, "could not start the request");
    active.emplace(e, std::move(t));
}

// Returns true only when the same handle has been handed back to begin_hop for the next hop. The
// flags are checked before code because each abort they caused also shows up as an error code.
bool HttpClient::Impl::finish(std::unique_ptr<Transfer> t, CURLcode code) {
    if (t->stream) {
        finish_stream(*t, code);
        return false;
    }
    using Kind = HttpResult::Kind;
    if (t->rejected) {
        HttpResult r;
        r.kind = Kind::StatusRejected;
        r.status = t->status;
        deliver(*t, std::move(r));
        return false;
    }
    if (t->too_large) {
        fail(*t, Kind::TooLarge, "");
        return false;
    }
    if (t->coded) {
        fail(*t, Kind::ReadFailed, "the server sent its answer in a coding that was not asked for");
        return false;
    }
    if (t->mixed_lengths) {
        fail(*t, Kind::ReadFailed, "the server gave its answer two different lengths");
        return false;
    }
    if (t->refused_peer) {
        fail(*t, Kind::SendFailed,
             t->redirects == 0 ? "local address refused" : "redirect to a local address refused");
        return false;
    }
    if (code != CURLE_OK) {
        // A failure after the final head arrived is a read failure; before that, it is a send
        // failure.
        fail(*t, t->head_done ? Kind::ReadFailed : Kind::SendFailed, describe(*t, code));
        return false;
    }
    if (t->following) {
        char* next = nullptr;
        // libcurl reports the resolved target even though it does not follow the redirect itself.
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &next);
        std::string_view target = next ? next : "";
        if (target.empty()) {
            fail(*t, Kind::SendFailed, "redirect to an address that cannot be followed");
            return false;
        }
        if (!iequals_prefix(target, "https://") && !iequals_prefix(target, "http://")) {
            fail(*t, Kind::SendFailed, "redirect to a protocol other than http or https");
            return false;
        }
        if (auto refused = refuse_redirect(*t, target)) {
            fail(*t, Kind::SendFailed, std::move(*refused));
            return false;
        }
        // The redirects counter holds the number of hops already followed. With a maximum of 5,
        // the sixth redirect is refused.
        if (t->redirects >= config.max_redirects) {
            fail(*t, Kind::SendFailed,
                 "too many redirects (more than " + std::to_string(config.max_redirects) + ")");
            return false;
        }
        // This check keeps a deadline that has already passed from becoming a fresh 1 ms hop.
        if (Clock::now() >= t->deadline) {
            fail(*t, Kind::SendFailed, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
            return false;
        }
        ++t->redirects;
        t->url = std::string(target);
        begin_hop(std::move(t));
        return true;
    }
    HttpResult r;
    r.kind = Kind::Complete;
    r.status = t->status;
    r.body = std::move(t->body);
    deliver(*t, std::move(r));
    return false;
}

void HttpClient::Impl::deliver(Transfer& t, HttpResult r) {
    // Moving the callback out means it fires at most once; any later delivery finds it empty.
    auto done = std::move(t.done);
    if (!done) return;
    try {
        done(std::move(r));
    } catch (...) {
        // A caller's fault must not take the client's thread down with it.
    }
}

}  // namespace nimbara
