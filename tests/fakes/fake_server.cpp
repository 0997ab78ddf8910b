#include "fake_server.hpp"

#include <curl/curl.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace nimbara::testing {
namespace {

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

std::vector<std::string> FakeServer::default_hosts() {
    return {"query1.finance.yahoo.com",
            "api.coingecko.com",
            "localhost",
            "fake.test",
            "api.anthropic.com",
            "api.openai.com",
            "generativelanguage.googleapis.com"};
}

FakeServer::FakeServer(std::vector<std::string> hosts) : hosts_(std::move(hosts)) {
    std::string host_list;
    for (const auto& h : hosts_) host_list += (host_list.empty() ? "" : ",") + h;
    child_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        NIMBARA_PYTHON, NIMBARA_FAKES_DIR "/fake_https.py", "--hosts=" + host_list});
    auto ready = nlohmann::json::parse(child_->read_line(std::chrono::seconds(20)));
    https_port_ = ready.at("https_port").get<int>();
    http_port_ = ready.at("http_port").get<int>();
    proxy_port_ = ready.at("proxy_port").get<int>();
    control_port_ = ready.at("control_port").get<int>();
    ca_file_ = ready.at("ca_file").get<std::string>();
}

FakeServer::~FakeServer() = default;

std::vector<std::string> FakeServer::connect_to() const {
    // The local AI servers' default ports go to the plain server.
    std::vector<std::string> out{"localhost:11434:127.0.0.1:" + std::to_string(http_port_),
                                 "localhost:1234:127.0.0.1:" + std::to_string(http_port_)};
    for (const auto& h : hosts_) {
        out.push_back(h + ":443:127.0.0.1:" + std::to_string(https_port_));
        out.push_back(h + ":80:127.0.0.1:" + std::to_string(http_port_));
    }
    return out;
}

std::string FakeServer::connect_to_text() const {
    std::string text;
    for (const auto& e : connect_to()) text += (text.empty() ? "" : ",") + e;
    return text;
}

std::string FakeServer::control(const std::string& method, const std::string& path,
                                const std::string& body) const {
    CURL* easy = curl_easy_init();
    if (!easy) throw std::runtime_error("fake server: curl_easy_init");
    std::string url = "http://127.0.0.1:" + std::to_string(control_port_) + path;
    std::string answer;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    CURLcode rc = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    if (rc != CURLE_OK || status != 200)
        throw std::runtime_error("fake server: control " + path + " failed: " + answer);
    return answer;
}

void FakeServer::route(const nlohmann::json& r) {
    control("POST", "/routes", r.dump());
}

void FakeServer::release(const std::string& gate) {
    control("POST", "/release", gate.empty() ? "{}" : nlohmann::json{{"gate", gate}}.dump());
}

void FakeServer::reset() {
    control("POST", "/reset", "{}");
}

nlohmann::json FakeServer::requests() const {
    return nlohmann::json::parse(control("GET", "/log"));
}

std::vector<std::string> FakeServer::proxy_requests() const {
    return nlohmann::json::parse(control("GET", "/proxy-log")).get<std::vector<std::string>>();
}

std::vector<int> FakeServer::closed_connections() const {
    return nlohmann::json::parse(control("GET", "/closed")).get<std::vector<int>>();
}

bool FakeServer::closed_within(int peer_port, std::chrono::milliseconds limit) const {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (int port : closed_connections())
            if (port == peer_port) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace nimbara::testing
