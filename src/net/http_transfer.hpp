#pragma once
// The HTTP client's inner parts, shared by its files only: the multi-handle loop and its thread
// (http_client.cpp), pooled downloads (http_get.cpp), streamed posts (http_stream.cpp) and the
// connection set-up every request shares (http_connection.cpp).

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/http_client.hpp"

namespace nimbara {
namespace http_detail {

using Clock = std::chrono::steady_clock;

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist make_slist(const std::vector<std::string>& items);

bool iequals_prefix(std::string_view text, std::string_view prefix);
bool is_success(long status);
// The code of a status line ("HTTP/1.1 200 OK"), 0 when it has none.
long status_of_line(std::string_view line);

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

}  // namespace http_detail

struct HttpClient::Impl {
    using Transfer = http_detail::Transfer;

    explicit Impl(ClientConfig c);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // http_client.cpp: the loop.
    void submit(std::unique_ptr<Transfer> t);
    void run();
    // Hands finished transfers back; true when one of them went on to another hop.
    bool drain();

    // http_get.cpp: pooled downloads.
    void start(std::unique_ptr<Transfer> t);
    void begin_hop(std::unique_ptr<Transfer> t);
    bool finish(std::unique_ptr<Transfer> t, CURLcode code);
    static void deliver(Transfer& t, HttpResult r);

    // http_stream.cpp: streamed posts.
    void start_stream(std::unique_ptr<Transfer> t);
    // Asks every stream that has been quiet for a second whether to go on; answers how long to
    // wait before the next one is due.
    int poll_streams();
    static void finish_stream(Transfer& t, CURLcode code);
    static void end_stream(Transfer& t, StreamEnd end);

    // http_connection.cpp: what every request shares.
    void set_common_options(Transfer& t, curl_slist* header_lines, curl_write_callback on_head,
                            curl_write_callback on_data);
    // Points the handle at the transfer's current address, through the proxy chosen for it.
    void aim(Transfer& t);
    // libcurl's detailed text when it has one; never one that quotes the address.
    static std::string describe(const Transfer& t, CURLcode code);
    static void fail(Transfer& t, HttpResult::Kind kind, std::string error);

    ClientConfig config;
    CURLM* multi = nullptr;
    http_detail::Slist headers;
    http_detail::Slist connect_to;
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;
    std::map<CURL*, std::unique_ptr<Transfer>> active;  // the client's thread only
    std::thread thread;
};

}  // namespace nimbara
