#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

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
};

// Queues events from any thread and delivers them on the loop thread in the order emitted. Samples
// that only matter as "the latest" (pointer position, statistics) replace an older one still
// waiting, so a stalled page is not flooded.
class EventQueue final : public EventSink {
  public:
    using Deliver = std::function<void(const std::string& name, const json& payload)>;

    EventQueue(MainLoop& loop, Deliver deliver) : loop_(loop), deliver_(std::move(deliver)) {}

    Status emit(std::string_view name, json payload) override;

  private:
    void flush();

    struct Pending {
        std::string name;
        json payload;
    };
    MainLoop& loop_;
    Deliver deliver_;
    std::mutex mutex_;
    std::deque<Pending> pending_;
};

// Emits a payload-less event.
inline Status emit_unit_event(EventSink& sink, std::string_view name) {
    return sink.emit(name, nullptr);
}

}  // namespace nimbara
