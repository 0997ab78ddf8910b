// The client's loop: one thread drives a libcurl multi handle; callers only hand requests over.
#include "net/http_client.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/fail_fast.hpp"
#include "net/http_transfer.hpp"

namespace nimbara {
namespace {

std::once_flag g_curl_init;

}  // namespace

using http_detail::Clock;
using http_detail::make_slist;
using http_detail::StreamPart;
using http_detail::Transfer;

namespace http_detail {

void Admission::enqueue(std::unique_ptr<Transfer> t) {
    t->arrival = arrivals_++;
    deadlines_.insert(t->deadline);
    std::string origin = t->origin;
    auto& waiting = hosts_[origin].waiting;
    if (t->request.background) {
        waiting.push_back(std::move(t));
        return;
    }
    // Ahead of the background downloads, behind the other requests someone waits on.
    auto first_background = std::find_if(waiting.begin(), waiting.end(),
                                         [](const auto& w) { return w->request.background; });
    waiting.insert(first_background, std::move(t));
}

std::unique_ptr<Transfer> Admission::next() {
    if (running_ >= total_) return nullptr;
    // Hosts are few; the one whose first waiting transfer came earliest goes first, so a long
    // list for one host never holds up a request for another.
    Host* pick = nullptr;
    for (auto& [origin, host] : hosts_) {
        if (host.waiting.empty() || host.running >= per_host_) continue;
        if (!pick || host.waiting.front()->arrival < pick->waiting.front()->arrival) pick = &host;
    }
    if (!pick) return nullptr;
    std::unique_ptr<Transfer> t = std::move(pick->waiting.front());
    pick->waiting.pop_front();
    deadlines_.erase(deadlines_.find(t->deadline));
    ++pick->running;
    ++running_;
    t->admitted = this;
    return t;
}

std::vector<std::unique_ptr<Transfer>> Admission::expired(Clock::time_point now) {
    std::vector<std::unique_ptr<Transfer>> out;
    if (auto due = earliest_deadline(); !due || *due > now) return out;
    for (auto it = hosts_.begin(); it != hosts_.end();) {
        auto& waiting = it->second.waiting;
        for (auto& t : waiting) {
            if (t->deadline > now) continue;
            deadlines_.erase(deadlines_.find(t->deadline));
            out.push_back(std::move(t));
        }
        std::erase(waiting, nullptr);
        it = waiting.empty() && it->second.running == 0 ? hosts_.erase(it) : std::next(it);
    }
    return out;
}

std::optional<Clock::time_point> Admission::earliest_deadline() const {
    if (deadlines_.empty()) return std::nullopt;
    return *deadlines_.begin();
}

std::vector<std::unique_ptr<Transfer>> Admission::take_all() {
    std::vector<std::unique_ptr<Transfer>> out;
    for (auto& [origin, host] : hosts_)
        for (auto& t : host.waiting) out.push_back(std::move(t));
    for (auto& [origin, host] : hosts_) host.waiting.clear();
    deadlines_.clear();
    return out;
}

void Admission::release(const std::string& origin) {
    auto it = hosts_.find(origin);
    if (it == hosts_.end()) return;
    --running_;
    if (--it->second.running == 0 && it->second.waiting.empty()) hosts_.erase(it);
}

}  // namespace http_detail

HttpClient::Impl::Impl(ClientConfig c)
    : config(std::move(c)),
      admission(std::max<std::size_t>(1, config.max_host_connections),
                std::max<std::size_t>(1, config.max_connections)) {
    std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    if (!multi) throw std::runtime_error("curl_multi_init failed");
    configure(multi);
    try {
        headers = make_slist({"Accept: */*"});
        connect_to = make_slist(config.connect_to);
        thread = std::thread([this] { run(); });
    } catch (...) {
        curl_multi_cleanup(multi);
        throw;
    }
}

HttpClient::Impl::~Impl() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        curl_multi_wakeup(multi);
    }
    thread.join();
    curl_multi_cleanup(multi);
}

void HttpClient::Impl::submit(std::unique_ptr<Transfer> t) {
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

// libcurl's total backs the admission up (it holds even for a redirect that moves to another
// host), and a full pool closes its oldest idle connection rather than open one more. Its
// per-host limit is left alone: it counts by the connection's end, so behind a proxy every host
// would share one.
void HttpClient::Impl::configure(CURLM* m) const {
    auto total = static_cast<long>(std::max<std::size_t>(1, config.max_connections));
    curl_multi_setopt(m, CURLMOPT_MAX_TOTAL_CONNECTIONS, total);
    curl_multi_setopt(m, CURLMOPT_MAXCONNECTS, total);
}

int HttpClient::Impl::admit(int wait_ms) {
    auto now = Clock::now();
    for (auto& t : admission.expired(now))
        fail(*t, HttpResult::Kind::SendFailed, "timed out waiting for a free connection");
    while (auto t = admission.next()) start(std::move(t));
    if (auto due = admission.earliest_deadline()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
        wait_ms = static_cast<int>(std::clamp<long long>(left, 0, wait_ms));
    }
    return wait_ms;
}

void HttpClient::Impl::run() {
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
                    configure(renewed);
                    curl_multi_cleanup(multi);
                    multi = renewed;
                    pooled = false;
                }
            }
        }
        for (auto& t : fresh) {
            if (t->stream)
                start(std::move(t));
            else
                admission.enqueue(std::move(t));
        }
        int wait_ms = admit(poll_streams());
        if (!active.empty()) {
            last_busy = Clock::now();
            pooled = true;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        bool restarted = drain();
        // What just ended freed slots: start the next ones before sleeping.
        wait_ms = admit(wait_ms);
        if (!restarted) curl_multi_poll(multi, nullptr, 0, wait_ms, nullptr);
    }
    std::vector<std::unique_ptr<Transfer>> left = admission.take_all();
    {
        std::lock_guard lock(mutex);
        for (auto& t : incoming) left.push_back(std::move(t));
        incoming.clear();
    }
    for (auto& [easy, t] : active) {
        curl_multi_remove_handle(multi, easy);
        left.push_back(std::move(t));
    }
    active.clear();
    for (auto& t : left) fail(*t, HttpResult::Kind::SendFailed, "the HTTP client has shut down");
}

bool HttpClient::Impl::drain() {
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

HttpClient::HttpClient(ClientConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(HttpRequest request, Done done) {
    auto t = std::make_unique<Transfer>();
    t->deadline = Clock::now() + request.timeout.value_or(impl_->config.timeout);
    t->origin = http_detail::origin_of(request.url);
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
