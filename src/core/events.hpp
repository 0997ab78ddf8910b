#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/json.hpp"
#include "core/main_loop.hpp"
#include "core/status.hpp"

namespace nimbara {

// Letters, digits and "-", "/", ":", "_" only.
bool valid_event_name(std::string_view name);

// Emits host events to the page from any thread.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual Status emit(std::string_view name, json payload) = 0;
    // For a thread that must never wait for the page (the HTTP client's): it holds its events
    // while has_room() is false, and emit_unwaited() then never waits, even when other threads
    // have filled the room in between (the limit is passed by one emitter's piece at most).
    virtual bool has_room() const { return true; }
    virtual Status emit_unwaited(std::string_view name, json payload) {
        return emit(name, std::move(payload));
    }
};

// How much the host keeps for a page that is slow to take its events.
struct EventLimits {
    // Deliveries handed to the page and not yet taken by it, and their text; the rest wait here,
    // where they can still be merged. One delivery always goes, however large.
    std::size_t in_flight = 16;
    std::size_t in_flight_bytes = std::size_t{4} << 20;
    // The most text one merged chat piece grows to; past it a new piece starts.
    std::size_t join_bytes = std::size_t{1} << 20;
    // Past this much waiting text, emitters on other threads wait for the page to catch up (or,
    // when they must not wait, hold their events).
    std::size_t pending_bytes = std::size_t{32} << 20;
};

// Queues events from any thread and delivers them on the loop thread in the order emitted. A slow
// page holds back further deliveries rather than piling them up in the engine; while they wait,
// samples that only matter as "the latest" (pointer position, statistics) replace an older one,
// and, once the page has fallen behind, pieces of one chat's answer are joined into one, so
// nothing but the older samples is lost. A page that keeps up gets every piece as it was sent.
class EventQueue final : public EventSink {
  public:
    // Hands one event to the page; true when the page has only borrowed it and taken() will
    // follow once it has run, false when it is done with at once.
    using Deliver = std::function<bool(const std::string& name, const json& payload)>;

    // Built on the loop thread, which never waits for room.
    EventQueue(MainLoop& loop, Deliver deliver, EventLimits limits = {})
        : loop_(loop),
          deliver_(std::move(deliver)),
          limits_(limits),
          loop_thread_(std::this_thread::get_id()) {}

    Status emit(std::string_view name, json payload) override;
    bool has_room() const override;
    Status emit_unwaited(std::string_view name, json payload) override;

    // The page has run one delivery it borrowed (on the loop thread).
    void taken();

    // Text waiting for the page, in bytes.
    std::size_t pending_bytes() const;

  private:
    struct Pending {
        std::string name;
        json payload;
        std::size_t bytes = 0;
    };

    Status enqueue(std::string_view name, json payload, bool may_wait);
    void pump();
    bool page_is_behind() const;
    void release_one();
    bool join_chat_piece(std::string_view name, json& payload);

    MainLoop& loop_;
    Deliver deliver_;
    EventLimits limits_;
    std::thread::id loop_thread_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<Pending> pending_;
    std::size_t pending_bytes_ = 0;
    std::deque<std::size_t> in_flight_;  // the bytes of each delivery the page still holds
    std::size_t in_flight_bytes_ = 0;
    bool scheduled_ = false;
    bool pumping_ = false;  // loop thread only
};

// Emits a payload-less event.
inline Status emit_unit_event(EventSink& sink, std::string_view name) {
    return sink.emit(name, nullptr);
}

}  // namespace nimbara
