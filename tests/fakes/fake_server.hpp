#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace nimbara::testing {

// Runs tests/fakes/fake_https.py for the life of the object: an HTTPS server on 127.0.0.1 with
// its own test authority, the same server over plain HTTP, a forward proxy, and a control port
// for routes and the request log. Throws std::runtime_error when it cannot be started.
class FakeServer {
  public:
    // The host names the certificate is valid for (the real service names by default).
    explicit FakeServer(std::vector<std::string> hosts = default_hosts());
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    static std::vector<std::string> default_hosts();

    int https_port() const { return https_port_; }
    int http_port() const { return http_port_; }
    int proxy_port() const { return proxy_port_; }
    const std::string& ca_file() const { return ca_file_; }

    // libcurl connect-to entries sending every host name to the fake's HTTPS port (and port 80,
    // and localhost's 11434 and 1234, to its plain HTTP port), as NIMBARA_TEST_CONNECT_TO takes
    // them.
    std::vector<std::string> connect_to() const;
    std::string connect_to_text() const;  // the same, comma-separated

    // Adds one route or an array of routes (see fake_https.py for the keys).
    void route(const nlohmann::json& route);
    void reset();
    // Opens an event stream's gate by name, or every gate when the name is empty.
    void release(const std::string& gate = {});
    // Requests seen: objects with method, host, target (path and query), scheme, headers.
    nlohmann::json requests() const;
    // Request lines the proxy saw ("CONNECT host:443 HTTP/1.1", "GET http://… HTTP/1.1").
    std::vector<std::string> proxy_requests() const;
    // Peer ports (as in requests()) of the connections that have ended.
    std::vector<int> closed_connections() const;
    // Whether the connection of that peer port ends within the time given.
    bool closed_within(int peer_port, std::chrono::milliseconds limit) const;

  private:
    std::string control(const std::string& method, const std::string& path,
                        const std::string& body = {}) const;

    std::vector<std::string> hosts_;
    std::unique_ptr<ChildProcess> child_;
    int https_port_ = 0;
    int http_port_ = 0;
    int proxy_port_ = 0;
    int control_port_ = 0;
    std::string ca_file_;
};

}  // namespace nimbara::testing
