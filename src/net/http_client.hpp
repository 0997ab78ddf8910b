#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/proxy.hpp"

namespace nimbara {

inline constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/124.0 Safari/537.36";

// How the client is built. The defaults are the production values; tests shorten the time-out
// and point it at the local fake services.
struct ClientConfig {
    std::string user_agent = kUserAgent;
    std::chrono::milliseconds timeout{12'000};  // whole request, connect to last body byte
    int max_redirects = 10;
    long idle_seconds = 90;  // pooled connections closed after this
    // Downloads in flight to one host and in all; more wait their turn (the time-out runs while
    // they wait). The pool never keeps more connections than the total either.
    std::size_t max_host_connections = 32;
    std::size_t max_connections = 48;
    ProxySettings proxies;
    // Test only: libcurl connect-to entries "HOST:PORT:CONNECT-HOST:CONNECT-PORT", which keep
    // the real address and Host header while the connection goes elsewhere.
    std::vector<std::string> connect_to;
    // Test only: a certificate authority file trusted instead of the system's.
    std::string ca_file;

    // Proxies from the standard variables; connect_to and ca_file from NIMBARA_TEST_CONNECT_TO
    // and NIMBARA_TEST_CA_FILE by the rules of ClientTestRoute (test_hooks.hpp).
    static ClientConfig from_environment(const ProxySettings::Env& env);
    static ClientConfig from_process_environment();
};

struct HttpRequest {
    std::string url;
    std::optional<std::chrono::milliseconds> timeout;  // replaces the client's for this request
    // Stop at a final status outside 200..299 without reading its body.
    bool require_success = false;
    // Stop as soon as the body grows past this many bytes.
    std::optional<std::size_t> max_body;
    // Nobody waits on it as it runs (one of a refresh's many downloads): while it waits for a
    // connection, every other request to its host goes first.
    bool background = false;
    // Never to this machine, the first hop included (an address or a name that leads there),
    // except through a test connect-to entry for the address's own host and port.
    bool public_only = false;
};

struct HttpResult {
    enum class Kind {
        Complete,    // status and the whole body
        SendFailed,  // nothing usable arrived: address, name, connection, TLS, redirects, time-out
                     // before the head
        StatusRejected,  // require_success and the final status was outside 200..299
        ReadFailed,      // the head arrived but the body did not (time-out, cut connection)
        TooLarge,        // the body passed max_body
    };
    Kind kind = Kind::SendFailed;
    long status = 0;
    std::string body;
    std::string error;  // the client's description for SendFailed and ReadFailed

    bool complete() const { return kind == Kind::Complete; }
};

// How often a paused stream asks whether its caller can take chunks again.
inline constexpr std::chrono::milliseconds kStreamResumeCheck{50};

// A POST whose answer is read as it arrives (server-sent events). It goes out on a connection of
// its own that is never pooled, with no User-Agent, no 100-continue wait, a connect time-out and
// no other: once connected it lasts as long as the server keeps sending or the caller stops it.
struct StreamRequest {
    std::string url;
    std::vector<std::string> headers;  // "Name: value", besides Accept and an empty Expect
    std::string body;
    std::chrono::milliseconds connect_timeout{15'000};
    // An error answer's body is read up to this many bytes; the rest is not waited for.
    std::size_t max_error_body = std::size_t{1} << 20;
};

struct StreamEnd {
    enum class Kind {
        Finished,    // a 2xx answer's body ended
        SendFailed,  // no head arrived: address, name, connection, TLS, connect time-out
        ReadFailed,  // a 2xx head arrived, then the body failed
        Stopped,     // the chunk or poll handler asked to stop
        // A final status outside 200..299 (redirects included), with its body as far as it came,
        // even when a handler asked to stop while it was arriving.
        ErrorStatus,
    };
    Kind kind = Kind::SendFailed;
    long status = 0;
    std::string body;   // ErrorStatus: what was read of it, at most max_error_body bytes
    std::string error;  // SendFailed, ReadFailed: the client's description
};

// Called on the client's thread; none may block.
struct StreamHandlers {
    std::function<void(long status)> head;              // a 2xx head, before its first chunk
    std::function<bool(std::string_view chunk)> chunk;  // false stops the stream
    // Whether the caller can take a chunk now. While it cannot, the transfer is paused (the
    // server is read no further and the client's thread is free), and this is asked again every
    // kStreamResumeCheck; unset: always.
    std::function<bool()> ready;
    // About once a second while nothing arrives, before or after the head; false stops it.
    std::function<bool()> poll;
    std::function<void(StreamEnd)> end;  // exactly once, last
};

// Many requests in flight on one libcurl multi handle driven by the client's own thread: a caller
// only hands a request over and is called back, so no other thread ever waits on the network.
// GET connections are pooled and reused across requests. A redirect never leads from https to
// plain http, nor to this machine unless the request began at that very port; an answer in a
// content or transfer coding that was not asked for is a read failure.
class HttpClient {
  public:
    // Called exactly once per request, on the client's thread; it must not block.
    using Done = std::function<void(HttpResult)>;

    // Throws std::runtime_error when libcurl or the thread cannot be set up.
    explicit HttpClient(ClientConfig config);
    // Requests still in flight are answered as failed.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void get(HttpRequest request, Done done);
    void post_stream(StreamRequest request, StreamHandlers handlers);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The host's one client, built from the process environment on first use and never torn down.
// If it cannot be built the process ends with "http client".
HttpClient& shared_http_client();

}  // namespace nimbara
