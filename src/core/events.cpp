#include "core/events.hpp"

#include <algorithm>
#include <optional>

#include "core/event_table.hpp"

namespace nimbara {
namespace {

bool coalesces(std::string_view name) {
    const EventSpec* spec = find_event(name);
    return spec && spec->newest_wins;
}

// What an event holds, roughly: its texts in full, a few bytes for anything else.
std::size_t weight(const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            return value.get_ref<const std::string&>().size();
        case json::value_t::object:
        case json::value_t::array: {
            std::size_t sum = 0;
            for (const auto& [key, item] : value.items()) sum += key.size() + weight(item);
            return sum;
        }
        default:
            return 8;
    }
}

const std::string* text_member(const json& payload, const char* key) {
    if (!payload.is_object()) return nullptr;
    auto it = payload.find(key);
    return it != payload.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

bool valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

bool EventQueue::page_is_behind() const {
    return in_flight_.size() >= limits_.in_flight ||
           (!in_flight_.empty() && in_flight_bytes_ >= limits_.in_flight_bytes);
}

// While the page is behind, a chat piece joins the last one of the same chat still waiting, unless
// that chat's end is already queued after it: the page sees the same text in fewer, larger pieces.
bool EventQueue::join_chat_piece(std::string_view name, json& payload) {
    if (name != event::kAiDelta || !page_is_behind()) return false;
    const std::string* id = text_member(payload, "id");
    const std::string* text = text_member(payload, "text");
    if (!id || !text) return false;
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        if (it->name != event::kAiDelta && it->name != event::kAiDone) continue;
        const std::string* other = text_member(it->payload, "id");
        if (!other || *other != *id) continue;
        if (it->name != event::kAiDelta || !text_member(it->payload, "text")) return false;
        auto& joined = it->payload["text"].get_ref<std::string&>();
        if (joined.size() + text->size() > limits_.join_bytes) return false;
        joined += *text;
        it->bytes += text->size();
        pending_bytes_ += text->size();
        return true;
    }
    return false;
}

Status EventQueue::emit(std::string_view name, json payload) {
    return enqueue(name, std::move(payload), true);
}

Status EventQueue::emit_unwaited(std::string_view name, json payload) {
    return enqueue(name, std::move(payload), false);
}

bool EventQueue::has_room() const {
    std::lock_guard lock(mutex_);
    return pending_bytes_ < limits_.pending_bytes;
}

Status EventQueue::enqueue(std::string_view name, json payload, bool may_wait) {
    if (!valid_event_name(name)) return Status::failure("invalid event name: " + std::string(name));
    const bool sample = coalesces(name);
    bool post = false;
    {
        std::unique_lock lock(mutex_);
        // Samples replace one another, so they never add up; everything else waits for room
        // when the page has fallen far behind. The loop itself never waits: it is what drains.
        if (!sample && may_wait && std::this_thread::get_id() != loop_thread_)
            room_.wait(lock, [this] { return pending_bytes_ < limits_.pending_bytes; });
        if (sample) {
            auto old = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return p.name == name; });
            if (old != pending_.end()) {
                pending_bytes_ -= old->bytes;
                pending_.erase(old);
            }
        }
        if (!join_chat_piece(name, payload)) {
            std::size_t bytes = name.size() + weight(payload);
            pending_bytes_ += bytes;
            pending_.push_back({std::string(name), std::move(payload), bytes});
        }
        post = !scheduled_;
        scheduled_ = true;
    }
    if (post) loop_.post([this] { pump(); });
    return {};
}

void EventQueue::pump() {
    if (pumping_) return;
    pumping_ = true;
    for (;;) {
        std::optional<Pending> next;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty() || page_is_behind() ||
                (!in_flight_.empty() &&
                 in_flight_bytes_ + pending_.front().bytes > limits_.in_flight_bytes)) {
                // Only an empty queue needs a new wake-up; a full page calls taken().
                scheduled_ = !pending_.empty();
                break;
            }
            next.emplace(std::move(pending_.front()));
            pending_.pop_front();
            pending_bytes_ -= next->bytes;
            in_flight_.push_back(next->bytes);
            in_flight_bytes_ += next->bytes;
        }
        room_.notify_all();
        bool borrowed = deliver_(next->name, next->payload);
        if (!borrowed) release_one();
    }
    pumping_ = false;
}

// The page runs calls in the order they were made, so the oldest one is the one it has run.
void EventQueue::release_one() {
    std::lock_guard lock(mutex_);
    if (in_flight_.empty()) return;
    in_flight_bytes_ -= in_flight_.front();
    in_flight_.pop_front();
}

void EventQueue::taken() {
    release_one();
    pump();
}

std::size_t EventQueue::pending_bytes() const {
    std::lock_guard lock(mutex_);
    return pending_bytes_;
}

}  // namespace nimbara
