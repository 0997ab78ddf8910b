#include "core/events.hpp"

#include <algorithm>

#include "core/event_table.hpp"

namespace nimbara {
namespace {

bool coalesces(std::string_view name) {
    const EventSpec* spec = find_event(name);
    return spec && spec->newest_wins;
}

}  // namespace

bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

Status EventQueue::emit(std::string_view name, json payload) {
    if (!valid_event_name(name)) return Status::failure("invalid event name: " + std::string(name));
    bool was_empty;
    {
        std::lock_guard lock(mutex_);
        if (coalesces(name)) {
            auto old = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return p.name == name; });
            if (old != pending_.end()) pending_.erase(old);
        }
        was_empty = pending_.empty();
        pending_.push_back({std::string(name), std::move(payload)});
    }
    if (was_empty) loop_.post([this] { flush(); });
    return {};
}

void EventQueue::flush() {
    std::deque<Pending> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (const auto& e : batch) deliver_(e.name, e.payload);
}

}  // namespace nimbara
