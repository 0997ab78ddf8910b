// What the HTTP client's tests share: requests answered in one call, and a client built the
// documented way against the local fake server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "fake_server.hpp"
#include "net/http_client.hpp"
#include "test_env.hpp"

namespace nimbara::testing_http {

using testing::FakeServer;
using testing::MapEnv;

inline HttpResult fetch(HttpClient& client, HttpRequest request) {
    auto promise = std::make_shared<std::promise<HttpResult>>();
    auto future = promise->get_future();
    client.get(std::move(request), [promise](HttpResult r) { promise->set_value(std::move(r)); });
    return future.get();
}

inline HttpResult fetch(HttpClient& client, std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return fetch(client, std::move(r));
}

class HttpClientTest : public ::testing::Test {
  protected:
    // Built the documented way: the two test variables map the real names to the fake.
    ClientConfig config(MapEnv env = {}) {
        env.values["NIMBARA_TEST_CONNECT_TO"] = fake.connect_to_text();
        env.values["NIMBARA_TEST_CA_FILE"] = fake.ca_file();
        ClientConfig c = ClientConfig::from_environment(env);
        c.timeout = std::chrono::milliseconds(1500);
        return c;
    }

    FakeServer fake;
};

}  // namespace nimbara::testing_http
