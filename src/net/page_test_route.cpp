#include "net/page_test_route.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/text.hpp"
#include "net/http_client.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLoopbackPrefix = "http://127.0.0.1:";
// A certificate is a few kilobytes; anything far larger is not the fake's certificate.
constexpr std::uintmax_t kMaxCertificateBytes = std::uintmax_t{256} * 1024;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A DNS name or IPv4 address in the only characters a certificate exception can match.
bool plain_host_name(std::string_view name) {
    if (name.empty() || name.size() > 253 || name.front() == '.' || name.front() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
    });
}

// The HOST field of each "HOST:PORT:CONNECT-HOST:CONNECT-PORT" entry, each name once. An empty
// field (libcurl's "any host") names no host, so it allows nothing.
void collect_hosts(const ProxySettings::Env& env, PageTestRoute& route) {
    for (const std::string& entry : ClientConfig::from_environment(env).connect_to) {
        auto colon = entry.find(':');
        if (colon == std::string::npos || colon == 0) {
            route.notes.push_back("web test route: a NIMBARA_TEST_CONNECT_TO entry names no host");
            continue;
        }
        std::string host = lower_ascii(std::string_view(entry).substr(0, colon));
        if (!plain_host_name(host)) {
            route.notes.push_back(
                "web test route: a NIMBARA_TEST_CONNECT_TO host is not a plain "
                "name; no certificate is allowed for it");
            continue;
        }
        if (std::find(route.hosts.begin(), route.hosts.end(), host) == route.hosts.end())
            route.hosts.push_back(std::move(host));
    }
    if (route.hosts.empty())
        route.notes.push_back(
            "web test route: NIMBARA_TEST_CONNECT_TO names no host; no certificate is allowed");
}

void read_certificate(const ProxySettings::Env& env, PageTestRoute& route) {
    auto path = env("NIMBARA_TEST_WEB_CERT");
    if (!path || path->empty()) {
        route.notes.push_back(
            "web test route: NIMBARA_TEST_WEB_CERT is not set; no certificate "
            "is allowed");
        return;
    }
    std::error_code ec;
    bool regular = fs::is_regular_file(*path, ec);
    std::uintmax_t size = regular ? fs::file_size(*path, ec) : 0;
    if (!regular || ec || size > kMaxCertificateBytes) {
        route.notes.push_back(
            "web test route: NIMBARA_TEST_WEB_CERT is not a readable "
            "certificate file");
        return;
    }
    std::ifstream in(*path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) text.clear();
    if (text.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        route.notes.push_back("web test route: NIMBARA_TEST_WEB_CERT holds no PEM certificate");
        return;
    }
    route.certificate_pem = std::move(text);
}

}  // namespace

std::string loopback_proxy_address(std::string_view text) {
    if (!text.starts_with(kLoopbackPrefix)) return {};
    std::string_view port = text.substr(kLoopbackPrefix.size());
    if (port.ends_with('/')) port.remove_suffix(1);
    if (port.empty() || port.size() > 5 || port.front() == '0' ||
        !std::all_of(port.begin(), port.end(), is_digit))
        return {};
    if (std::stoul(std::string(port)) > 65535) return {};
    return std::string(kLoopbackPrefix) + std::string(port);
}

PageTestRoute PageTestRoute::from_environment(const ProxySettings::Env& env) {
    PageTestRoute route;
    auto proxy = env("NIMBARA_TEST_WEB_PROXY");
    if (!proxy) return route;
    route.proxy = loopback_proxy_address(*proxy);
    if (route.proxy.empty()) {
        route.notes.push_back(
            "web test route: NIMBARA_TEST_WEB_PROXY refused; it must read "
            "http://127.0.0.1:PORT, so the page goes direct");
        return route;
    }
    collect_hosts(env, route);
    read_certificate(env, route);
    return route;
}

PageTestRoute PageTestRoute::from_process_environment() {
    return from_environment(process_environment);
}

}  // namespace nimbara
