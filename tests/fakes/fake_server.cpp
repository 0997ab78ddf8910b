#include "fake_server.hpp"

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace nimbara::testing {
namespace {

std::string read_line(int fd, std::chrono::milliseconds limit) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("fake server: no ready line in time");
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0) throw std::runtime_error("fake server: ended before it was ready");
        if (c == '\n') return line;
        line.push_back(c);
    }
}

size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

std::vector<std::string> FakeServer::default_hosts() {
    return {"query1.finance.yahoo.com", "api.coingecko.com", "localhost", "fake.test"};
}

FakeServer::FakeServer(std::vector<std::string> hosts) : hosts_(std::move(hosts)) {
    int in[2];
    int out[2];
    if (pipe(in) != 0) throw std::runtime_error("fake server: pipe");
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        throw std::runtime_error("fake server: pipe");
    }
    std::string host_list;
    for (const auto& h : hosts_) host_list += (host_list.empty() ? "" : ",") + h;
    std::string script = NIMBARA_FAKES_DIR "/fake_https.py";
    std::string hosts_arg = "--hosts=" + host_list;
    char* argv[] = {const_cast<char*>(NIMBARA_PYTHON), const_cast<char*>(script.c_str()),
                    const_cast<char*>(hosts_arg.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int rc = posix_spawn(&pid_, NIMBARA_PYTHON, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("fake server: cannot start " NIMBARA_PYTHON);
    }
    to_child_ = in[1];
    try {
        auto ready = nlohmann::json::parse(read_line(out[0], std::chrono::seconds(20)));
        https_port_ = ready.at("https_port").get<int>();
        http_port_ = ready.at("http_port").get<int>();
        proxy_port_ = ready.at("proxy_port").get<int>();
        control_port_ = ready.at("control_port").get<int>();
        ca_file_ = ready.at("ca_file").get<std::string>();
    } catch (...) {
        close(out[0]);
        stop();
        throw;
    }
    close(out[0]);
}

FakeServer::~FakeServer() {
    stop();
}

void FakeServer::stop() {
    if (to_child_ >= 0) close(to_child_);  // the server stops when its input closes
    to_child_ = -1;
    if (pid_ <= 0) return;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<std::string> FakeServer::connect_to() const {
    std::vector<std::string> out;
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

}  // namespace nimbara::testing
