#pragma once
// The HTTP client's inner parts, shared by its files only: the multi-handle loop and its thread
// (http_client.cpp), pooled downloads (http_get.cpp), streamed posts (http_stream.cpp) and the
// connection set-up every request shares (http_connection.cpp).

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
// "scheme://host:port" of an address as read_url reads it (the port always given, a name's
// trailing dot dropped), so one server has one key however it is spelled: what the per-host cap
// counts by.
std::string origin_of(std::string_view url);
// 127.0.0.0/8, ::1, the unspecified addresses (which reach this machine too) and IPv4-mapped
// forms of them; a name only when it is "localhost" or ends in ".localhost", a trailing dot
// allowed.
bool is_loopback_host(std::string_view host);
// Whether a Content-Encoding or Transfer-Encoding value names only codings the client reads
// without asking: identity, and chunked for a transfer.
bool plain_coding(std::string_view value, bool transfer);

struct Transfer;

// GETs beyond the caps wait here, in the order they were handed over (a background one behind
// every other to its host); one starts when both its host and the client have a free slot. The
// client's thread only.
class Admission {
  public:
    Admission(std::size_t per_host, std::size_t total) : per_host_(per_host), total_(total) {}

    void enqueue(std::unique_ptr<Transfer> t);
    // The longest-waiting transfer that may start now (taking its slots), or null.
    std::unique_ptr<Transfer> next();
    // Waiting transfers whose deadline has passed.
    std::vector<std::unique_ptr<Transfer>> expired(Clock::time_point now);
    // When the first waiting transfer runs out of time, if any waits.
    std::optional<Clock::time_point> earliest_deadline() const;
    std::vector<std::unique_ptr<Transfer>> take_all();
    // A transfer that held slots has ended.
    void release(const std::string& origin);

  private:
    struct Host {
        std::deque<std::unique_ptr<Transfer>> waiting;
        std::size_t running = 0;
    };
    std::size_t per_host_;
    std::size_t total_;
    std::size_t running_ = 0;
    std::uint64_t arrivals_ = 0;
    std::map<std::string, Host> hosts_;
    std::multiset<Clock::time_point> deadlines_;  // of the waiting transfers
};

// What a streamed POST carries besides the common transfer state.
struct StreamPart {
    StreamRequest request;
    StreamHandlers handlers;
    Slist headers;
    Clock::time_point last_activity;  // the last chunk or poll
    bool stopped = false;             // a handler asked to stop
    bool paused = false;              // held until the caller is ready for chunks
    bool capped = false;              // the error body reached its limit
};

// One request over its redirect hops. Only the client's thread touches it once it is handed over.
struct Transfer {
    HttpRequest request;
    HttpClient::Done done;
    CURL* easy = nullptr;
    std::string url;  // of the current hop
    int redirects = 0;
    Clock::time_point deadline;  // counted from the hand-over, so waiting for a slot counts too

    // Admission: arrival order, the host counted and, while set, who holds its slots.
    std::uint64_t arrival = 0;
    std::string origin;
    Admission* admitted = nullptr;

    // Where the first hop connected: a redirect may lead back to this machine only there.
    std::string first_ip;
    long first_port = 0;
    bool direct = true;         // the current hop goes without a proxy
    bool refused_peer = false;  // the current hop reached a local address it may not
    bool test_routed = false;   // a test connect-to entry sends the first hop to this machine

    // The current hop.
    long status = 0;
    bool location_seen = false;
    bool following = false;  // a redirect we follow: its body is skipped
    bool head_done = false;  // the final response's head has arrived
    bool rejected = false;
    bool too_large = false;
    bool coded = false;                 // the answer came in a coding that was not asked for
    bool mixed_lengths = false;         // Content-Length said two different things, or nothing
    std::string field;                  // the header field being read, folded lines joined
    std::optional<std::string> length;  // the Content-Length, leading zeros dropped
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
    std::unique_ptr<StreamPart> stream;  // set for a streamed POST

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (admitted) admitted->release(origin);
    }
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void new_hop() {
        status = 0;
        location_seen = following = head_done = rejected = too_large = coded = false;
        mixed_lengths = false;
        field.clear();
        length.reset();
        refused_peer = false;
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
    // Applies the caps to a (new) multi handle.
    void configure(CURLM* m) const;
    // Starts what the caps allow and fails what waited too long; answers how long the loop may
    // sleep before a waiting transfer runs out of time.
    int admit(int wait_ms);
    // Hands finished transfers back; true when one of them went on to another hop.
    bool drain();

    // http_get.cpp: pooled downloads.
    void start(std::unique_ptr<Transfer> t);
    void begin_hop(std::unique_ptr<Transfer> t);
    bool finish(std::unique_ptr<Transfer> t, CURLcode code);
    static void deliver(Transfer& t, HttpResult r);
    // Whether a redirect may go to this address; the reason when it may not.
    static std::optional<std::string> refuse_redirect(const Transfer& t, std::string_view target);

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
    http_detail::Admission admission;                   // the client's thread only
    std::map<CURL*, std::unique_ptr<Transfer>> active;  // the client's thread only
    std::thread thread;
};

}  // namespace nimbara
