// Streamed posts: one connection each, never pooled, read as the answer arrives.
#include <algorithm>

#include "core/text.hpp"
#include "net/http_transfer.hpp"

namespace nimbara {
namespace {

using http_detail::Clock;
using http_detail::is_success;
using http_detail::make_slist;
using http_detail::status_of_line;
using http_detail::Transfer;

// A stream follows no redirect: every final head ends the head, and a 3xx is an error status.
size_t on_stream_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t len = size * count;
    std::string_view line(data, len);
    // Lines after the final head are trailers and are ignored.
    if (t->head_done) return len;
    if (line.starts_with("HTTP/")) {
        t->status = status_of_line(line);
        return len;
    }
    // Only the blank line that ends a head with a status of 200 or above finishes the head, and
    // that includes 3xx.
    if (!trim(line).empty() || t->status < 200) return len;
    t->head_done = true;
    auto& s = *t->stream;
    s.last_activity = Clock::now();
    // The head handler is called only for 2xx. If it throws, the stream is stopped, and returning
    // 0 aborts the transfer.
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
        // Appends are capped at room, so the body never grows past max_error_body. For example,
        // with a cap of 100, a body of 90 and a chunk of 20, 10 bytes are kept and the transfer
        // ends. A chunk that exactly fills the space also ends it.
        std::size_t room = s.request.max_error_body - t->body.size();
        if (len >= room) {
            t->body.append(data, room);
            s.capped = true;
            return 0;  // enough to tell the error; the rest is not waited for
        }
        t->body.append(data, len);
        return len;
    }
    if (s.handlers.ready) {
        bool ready = false;
        try {
            ready = s.handlers.ready();
        } catch (...) {
            ready = true;  // the chunk handler then decides
        }
        if (!ready) {
            // libcurl keeps this chunk and hands it over again once resumed.
            s.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
    }
    // The transfer stops if the chunk handler returns false or throws.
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

void HttpClient::Impl::start_stream(std::unique_ptr<Transfer> t) {
    auto& s = *t->stream;
    t->easy = curl_easy_init();
    if (!t->easy) return fail(*t, HttpResult::Kind::SendFailed, "out of memory");
    // The empty Expect line tells libcurl to send no such header. The caller's headers follow the
    // two defaults.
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
    // libcurl reads the body from this pointer without copying it, so s.request.body must outlive
    // the transfer.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, s.request.body.data());
    // A stream holds its connection for as long as it lasts; sharing it would gain nothing.
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(s.request.connect_timeout.count()));
    // There is no overall limit. Only the connect timeout and the poll handler bound a stream.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
    // Setting both addresses lets describe recognise either one in libcurl's error text.
    t->url = t->request.url = s.request.url;
    aim(*t);
    s.last_activity = Clock::now();
    if (curl_multi_add_handle(multi, e) != CURLM_OK)
        return fail(*t, HttpResult::Kind::SendFailed, "could not start the request");
    active.emplace(e, std::move(t));
}

// Returns the number of milliseconds until the next call is needed, between 1 and 1000.
int HttpClient::Impl::poll_streams() {
    auto now = Clock::now();
    auto next = std::chrono::milliseconds(1000);
    std::vector<CURL*> stop;
    for (auto& [easy, t] : active) {
        if (!t->stream) continue;
        auto& s = *t->stream;
        // A stream is paused only when a ready handler exists, so the call here has one to call.
        if (s.paused) {
            bool ready = true;
            try {
                ready = s.handlers.ready();
            } catch (...) {
            }
            if (ready) {
                s.paused = false;
                // Hands the kept chunk over at once, which may pause the stream again.
                curl_easy_pause(easy, CURLPAUSE_CONT);
            } else {
                next = std::min(next, kStreamResumeCheck);
            }
        }
        auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.last_activity);
        // After a second with no activity, the poll handler runs. The clock is then reset, so a
        // stalled stream is polled about once a second.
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
        // For example, after 300 ms of quiet the next poll is due in 700 ms.
        next = std::min(next, std::chrono::milliseconds(1000) - quiet);
    }
    // Handles are removed after the loop, because erasing from active inside it would break the
    // iteration.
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

void HttpClient::Impl::finish_stream(Transfer& t, CURLcode code) {
    using Kind = StreamEnd::Kind;
    StreamEnd end;
    end.status = t.status;
    // The order of checks decides the outcome: an error status outranks a stop, and a stop
    // outranks a transfer error.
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

void HttpClient::Impl::end_stream(Transfer& t, StreamEnd end) {
    // All handlers are cleared before end runs, so no callback of this stream fires after it.
    auto done = std::move(t.stream->handlers.end);
    t.stream->handlers = {};
    if (!done) return;
    try {
        done(std::move(end));
    } catch (...) {
    }
}

}  // namespace nimbara
