// The client's loop: one thread drives a libcurl multi handle; callers only hand requests over.
#include "net/http_client.hpp"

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

HttpClient::Impl::Impl(ClientConfig c) : config(std::move(c)) {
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
