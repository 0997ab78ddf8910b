#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "notif/notif_monitor.hpp"

namespace nimbara {

// A monitor scripted by the test: what open and the request answer, what the bus has copied.
class FakeNotifMonitor final : public NotificationMonitor {
  public:
    std::optional<std::string> open_error;  // open() fails with this
    MonitorAnswer answer{MonitorAnswer::Kind::Allowed, {}};
    std::vector<BusCopy> copied;   // handed out by the next drain
    bool closed_under_us = false;  // drain reports a closed connection

    int opens = 0;
    int requests = 0;
    int drains = 0;
    int closes = 0;
    bool is_open = false;

    int calls() const { return opens + requests + drains + closes; }

    std::optional<std::string> open() override {
        ++opens;
        is_open = !open_error;
        return open_error;
    }
    MonitorAnswer become_monitor() override {
        ++requests;
        if (answer.kind == MonitorAnswer::Kind::NoAnswer) is_open = false;
        return answer;
    }
    std::optional<std::vector<BusCopy>> drain() override {
        ++drains;
        if (closed_under_us) return std::nullopt;
        return std::exchange(copied, {});
    }
    void close() override {
        ++closes;
        is_open = false;
    }
};

}  // namespace nimbara
