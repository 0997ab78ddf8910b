#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/media_session.hpp"

namespace nimbara {

// A media session scripted cycle by cycle. The current read and cover stay until changed.
class FakeMediaSession final : public MediaSession {
  public:
    SessionRead current;
    // The picture answers of the coming cover() calls, in order; the last one repeats.
    std::deque<std::optional<std::string>> covers{std::nullopt};
    int cover_calls = 0;

    void readable(SessionProperties p) {
        current.kind = SessionRead::Kind::Readable;
        current.properties = std::move(p);
    }
    void gone() { current = {}; }
    void unreadable() { current.kind = SessionRead::Kind::Unreadable; }

    SessionRead read() override { return current; }
    std::optional<std::string> cover() override {
        ++cover_calls;
        std::optional<std::string> out = covers.front();
        if (covers.size() > 1) covers.pop_front();
        return out;
    }
};

// Records what the commands asked for.
class FakeMediaControl final : public MediaControl {
  public:
    void send(MediaAction action) override {
        std::lock_guard lock(mutex_);
        actions_.push_back(action);
    }
    void seek(std::int64_t position_ms) override {
        std::lock_guard lock(mutex_);
        seeks_.push_back(position_ms);
    }
    std::vector<MediaAction> actions() const {
        std::lock_guard lock(mutex_);
        return actions_;
    }
    std::vector<std::int64_t> seeks() const {
        std::lock_guard lock(mutex_);
        return seeks_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<MediaAction> actions_;
    std::vector<std::int64_t> seeks_;
};

}  // namespace nimbara
