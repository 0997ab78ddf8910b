#include "net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "core/fail_fast.hpp"
#include "core/text.hpp"

namespace nimbara {
namespace {

using Clock = std::chrono::steady_clock;

bool iequals_prefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

bool is_followed_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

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

std::once_flag g_curl_init;

}  // namespace

ClientConfig ClientConfig::from_environment(const ProxySettings::Env& env) {
    ClientConfig c;
    c.proxies = ProxySettings::from_environment(env);
    if (auto map = env("NIMBARA_TEST_CONNECT_TO")) {
        std::string_view rest = *map;
        while (!rest.empty()) {
            auto comma = rest.find(',');
            auto entry = trim(rest.substr(0, comma));
            if (!entry.empty()) c.connect_to.emplace_back(entry);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    if (auto ca = env("NIMBARA_TEST_CA_FILE")) c.ca_file = std::string(trim(*ca));
    return c;
}

ClientConfig ClientConfig::from_process_environment() {
    return from_environment(process_environment);
}

// What a streamed POST carries besides the common transfer state.
struct StreamPart {
    StreamRequest request;
    StreamHandlers handlers;
    Slist headers;
    Clock::time_point last_activity;  // the last chunk or poll
    bool stopped = false;             // a handler asked to stop
    bool capped = false;              // the error body reached its limit
};

// One request over its redirect hops. Only the client's thread touches it once it is handed over.
struct Transfer {
    HttpRequest request;
    HttpClient::Done done;
    CURL* easy = nullptr;
    std::string url;  // of the current hop
    int redirects = 0;
    Clock::time_point deadline;

    // The current hop.
    long status = 0;
    bool location_seen = false;
    bool following = false;  // a redirect we follow: its body is skipped
    bool head_done = false;  // the final response's head has arrived
    bool rejected = false;
    bool too_large = false;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    std::unique_ptr<StreamPart> stream;  // set for a streamed POST

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }

    void new_hop() {
        status = 0;
        location_seen = following = head_done = rejected = too_large = false;
        body.clear();
        error[0] = '\0';
    }
};

namespace {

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

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    std::string_view line(data, len);
    if (t->head_done || t->following) return len;  // trailers
    if (line.starts_with("HTTP/")) {
        t->status = status_of_line(line);
        t->location_seen = false;
        return len;
    }
    if (trim(line).empty()) {
        if (t->status < 200) return len;  // an interim 1xx head
        if (is_followed_redirect(t->status) && t->location_seen) {
            t->following = true;
            return len;
        }
        t->head_done = true;
        if (t->request.require_success && (t->status < 200 || t->status > 299)) {
            t->rejected = true;
            return 0;  // stop before the body
        }
        return len;
    }
    if (iequals_prefix(line, "location:") && !trim(line.substr(9)).empty()) t->location_seen = true;
    return len;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    if (t->following) return len;
    if (t->request.max_body && t->body.size() + len > *t->request.max_body) {
        t->too_large = true;
        return 0;
    }
    t->body.append(data, len);
    return len;
}

// A stream follows no redirect: every final head ends the head, and a 3xx is an error status.
size_t on_stream_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    std::string_view line(data, len);
    if (t->head_done) return len;
    if (line.starts_with("HTTP/")) {
        t->status = status_of_line(line);
        return len;
    }
    if (!trim(line).empty() || t->status < 200) return len;
    t->head_done = true;
    auto& s = *t->stream;
    s.last_activity = Clock::now();
    if (is_success(t->status) && s.handlers.head) {
        try {
            s.handlers.head(t->status);
        } catch (...) {
            s.stopped = true;
            return 0;
        }
    }
    return len;
}

size_t on_stream_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    auto& s = *t->stream;
    s.last_activity = Clock::now();
    if (!is_success(t->status)) {
        std::size_t room = s.request.max_error_body - t->body.size();
        if (len >= room) {
            t->body.append(data, room);
            s.capped = true;
            return 0;  // enough to tell the error; the rest is not waited for
        }
        t->body.append(data, len);
        return len;
    }
    bool go = true;
    if (s.handlers.chunk) {
        try {
            go = s.handlers.chunk(std::string_view(data, len));
        } catch (...) {
            go = false;
        }
    }
    if (!go) {
        s.stopped = true;
        return 0;
    }
    return len;
}

}  // namespace

struct HttpClient::Impl {
    explicit Impl(ClientConfig c) : config(std::move(c)) {
        std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        if (!multi) throw std::runtime_error("curl_multi_init failed");
        try {
            headers = make_slist({"Accept: */*"});
            connect_to = make_slist(config.connect_to);
            thread = std::thread([this] { run(); });
        } catch (...) {
            curl_multi_cleanup(multi);
            throw;
        }
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            curl_multi_wakeup(multi);
        }
        thread.join();
        curl_multi_cleanup(multi);
    }

    void submit(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            if (!stopping) {
                incoming.push_back(std::move(t));
                curl_multi_wakeup(multi);  // under the lock: the thread may swap the handle
            }
        }
        // A moved-from unique_ptr is null: only a transfer refused above is still held here.
        // NOLINTNEXTLINE(bugprone-use-after-move)
        if (t) return fail(*t, HttpResult::Kind::SendFailed, "the HTTP client has shut down");
    }

    void run() {
        auto last_busy = Clock::now();
        bool pooled = false;  // connections may be open in the pool
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                fresh.swap(incoming);
                // libcurl drops an over-age connection only when it next looks for one to reuse;
                // a client with nothing to do closes its whole pool once it has been idle that
                // long.
                if (fresh.empty() && active.empty() && pooled &&
                    Clock::now() - last_busy >= std::chrono::seconds(config.idle_seconds)) {
                    CURLM* renewed = curl_multi_init();
                    if (renewed) {
                        curl_multi_cleanup(multi);
                        multi = renewed;
                        pooled = false;
                    }
                }
            }
            for (auto& t : fresh) start(std::move(t));
            if (!active.empty()) {
                last_busy = Clock::now();
                pooled = true;
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            bool restarted = drain();
            int wait_ms = poll_streams();
            if (!restarted) curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
        }
        std::vector<std::unique_ptr<Transfer>> left;
        {
            std::lock_guard lock(mutex);
            left.swap(incoming);
        }
        for (auto& [easy, t] : active) {
            curl_multi_remove_handle(multi, easy);
            left.push_back(std::move(t));
        }
        active.clear();
        for (auto& t : left)
            fail(*t, HttpResult::Kind::SendFailed, "the HTTP client has shut down");
    }

    void start(std::unique_ptr<Transfer> t) {
        if (t->stream) return start_stream(std::move(t));
        t->easy = curl_easy_init();
        if (!t->easy) return fail(*t, HttpResult::Kind::SendFailed, "out of memory");
        CURL* e = t->easy;
        set_common_options(*t, headers.get(), on_header, on_body);
        curl_easy_setopt(e, CURLOPT_USERAGENT, config.user_agent.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, config.idle_seconds);

        t->deadline = Clock::now() + t->request.timeout.value_or(config.timeout);
        t->url = t->request.url;
        begin_hop(std::move(t));
    }

    // What every request shares. Redirects are never left to libcurl: GETs follow them here, hop
    // by hop, so that each hop gets its own proxy choice and the whole chain shares one deadline;
    // streams do not follow them at all.
    void set_common_options(Transfer& t, curl_slist* header_lines, curl_write_callback on_head,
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
    }

    // Points the handle at the transfer's current address, through the proxy chosen for it.
    void aim(Transfer& t) {
        curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
        std::string proxy = config.proxies.for_url(t.url);
        curl_easy_setopt(t.easy, CURLOPT_PROXY, proxy.c_str());
    }

    void start_stream(std::unique_ptr<Transfer> t) {
        auto& s = *t->stream;
        t->easy = curl_easy_init();
        if (!t->easy) return fail(*t, HttpResult::Kind::SendFailed, "out of memory");
        std::vector<std::string> lines{"Accept: */*", "Expect:"};
        lines.insert(lines.end(), s.request.headers.begin(), s.request.headers.end());
        try {
            s.headers = make_slist(lines);
        } catch (const std::exception& e) {
            return fail(*t, HttpResult::Kind::SendFailed, e.what());
        }
        CURL* e = t->easy;
        set_common_options(*t, s.headers.get(), on_stream_header, on_stream_body);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(s.request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, s.request.body.data());
        // A stream holds its connection for as long as it lasts; sharing it would gain nothing.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(s.request.connect_timeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
        t->url = t->request.url = s.request.url;
        aim(*t);
        s.last_activity = Clock::now();
        if (curl_multi_add_handle(multi, e) != CURLM_OK)
            return fail(*t, HttpResult::Kind::SendFailed, "could not start the request");
        active.emplace(e, std::move(t));
    }

    // Asks every stream that has been quiet for a second whether to go on; answers how long to
    // wait before the next one is due.
    int poll_streams() {
        auto now = Clock::now();
        auto next = std::chrono::milliseconds(1000);
        std::vector<CURL*> stop;
        for (auto& [easy, t] : active) {
            if (!t->stream) continue;
            auto& s = *t->stream;
            auto quiet =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - s.last_activity);
            if (quiet >= std::chrono::seconds(1)) {
                s.last_activity = now;
                bool go = true;
                if (s.handlers.poll) {
                    try {
                        go = s.handlers.poll();
                    } catch (...) {
                        go = false;
                    }
                }
                if (!go) stop.push_back(easy);
                continue;
            }
            next = std::min(next, std::chrono::milliseconds(1000) - quiet);
        }
        for (CURL* easy : stop) {
            curl_multi_remove_handle(multi, easy);
            auto found = active.find(easy);
            std::unique_ptr<Transfer> t = std::move(found->second);
            active.erase(found);
            t->stream->stopped = true;
            finish_stream(*t, CURLE_OK);
        }
        return static_cast<int>(std::max<long long>(1, next.count()));
    }

    void begin_hop(std::unique_ptr<Transfer> t) {
        t->new_hop();
        CURL* e = t->easy;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(t->deadline - Clock::now());
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<long long>(1, left.count())));
        aim(*t);
        if (curl_multi_add_handle(multi, e) != CURLM_OK)
            return fail(*t, HttpResult::Kind::SendFailed, "could not start the request");
        active.emplace(e, std::move(t));
    }

    // Hands finished transfers back; true when one of them went on to another hop.
    bool drain() {
        bool restarted = false;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, easy);
            auto found = active.find(easy);
            if (found == active.end()) continue;
            std::unique_ptr<Transfer> t = std::move(found->second);
            active.erase(found);
            restarted |= finish(std::move(t), code);
        }
        return restarted;
    }

    bool finish(std::unique_ptr<Transfer> t, CURLcode code) {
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
        if (code != CURLE_OK) {
            fail(*t, t->head_done ? Kind::ReadFailed : Kind::SendFailed, describe(*t, code));
            return false;
        }
        if (t->following) {
            char* next = nullptr;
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
            if (t->redirects >= config.max_redirects) {
                fail(*t, Kind::SendFailed,
                     "too many redirects (more than " + std::to_string(config.max_redirects) + ")");
                return false;
            }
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

    static void finish_stream(Transfer& t, CURLcode code) {
        using Kind = StreamEnd::Kind;
        StreamEnd end;
        end.status = t.status;
        if (t.head_done && !is_success(t.status)) {
            // An error status is reported whatever ended its body; a body cut short or stopped
            // still tells what it can.
            end.kind = Kind::ErrorStatus;
            end.body = std::move(t.body);
        } else if (t.stream->stopped) {
            end.kind = Kind::Stopped;
        } else if (code != CURLE_OK) {
            end.kind = t.head_done ? Kind::ReadFailed : Kind::SendFailed;
            end.error = describe(t, code);
        } else {
            end.kind = Kind::Finished;
        }
        end_stream(t, std::move(end));
    }

    static void end_stream(Transfer& t, StreamEnd end) {
        auto done = std::move(t.stream->handlers.end);
        t.stream->handlers = {};
        if (!done) return;
        try {
            done(std::move(end));
        } catch (...) {
        }
    }

    // libcurl's detailed text when it has one. Addresses may carry secrets (calendar feeds), so
    // a description that quotes the address falls back to the generic text.
    static std::string describe(const Transfer& t, CURLcode code) {
        std::string text = t.error;
        if (text.empty() || text.find(t.url) != std::string::npos ||
            text.find(t.request.url) != std::string::npos)
            text = curl_easy_strerror(code);
        return text;
    }

    static void fail(Transfer& t, HttpResult::Kind kind, std::string error) {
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

    static void deliver(Transfer& t, HttpResult r) {
        auto done = std::move(t.done);
        if (!done) return;
        try {
            done(std::move(r));
        } catch (...) {
            // A caller's fault must not take the client's thread down with it.
        }
    }

    ClientConfig config;
    CURLM* multi = nullptr;
    Slist headers;
    Slist connect_to;
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;
    std::map<CURL*, std::unique_ptr<Transfer>> active;  // the client's thread only
    std::thread thread;
};

HttpClient::HttpClient(ClientConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(HttpRequest request, Done done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    impl_->submit(std::move(t));
}

void HttpClient::post_stream(StreamRequest request, StreamHandlers handlers) {
    auto t = std::make_unique<Transfer>();
    t->stream = std::make_unique<StreamPart>();
    t->stream->request = std::move(request);
    t->stream->handlers = std::move(handlers);
    impl_->submit(std::move(t));
}

HttpClient& shared_http_client() {
    // Deliberately never destroyed: the client lives as long as the process, and tearing it
    // down during exit would race with callbacks into objects already gone.
    static HttpClient* client = [] {
        try {
            return new HttpClient(ClientConfig::from_process_environment());
        } catch (...) {
            fail_fast("http client");
        }
    }();
    return *client;
}

}  // namespace nimbara
