/*
 * Holds the fixed list of host events with their newest-wins flags, exposes it as a span and finds
 * an entry by exact name with a linear scan; only the stats and cursor samples coalesce.
 */
#include "core/event_table.hpp"

#include <algorithm>
#include <array>

namespace nimbara {
namespace {

constexpr std::array kEvents{
    EventSpec{event::kSysStats, true},      EventSpec{event::kCursorPos, true},
    EventSpec{event::kMediaUpdate, false},  EventSpec{event::kNotifStatus, false},
    EventSpec{event::kNotifNew, false},     EventSpec{event::kClipNew, false},
    EventSpec{event::kAiDelta, false},      EventSpec{event::kAiDone, false},
    EventSpec{event::kOpenSettings, false}, EventSpec{event::kQuickCapture, false},
    EventSpec{event::kDragEnter, false},    EventSpec{event::kDragOver, false},
    EventSpec{event::kDragDrop, false},     EventSpec{event::kDragLeave, false},
};

}  // namespace

std::span<const EventSpec> event_table() {
    return kEvents;
}

const EventSpec* find_event(std::string_view name) {
    auto it = std::find_if(kEvents.begin(), kEvents.end(),
                           [name](const EventSpec& e) { return e.name == name; });
    // The pointer refers into the static array, so it stays valid for the whole program and equals
    // the address of the entry seen through event_table().
    return it == kEvents.end() ? nullptr : &*it;
}

}  // namespace nimbara
