#pragma once

#include <span>
#include <string_view>

namespace nimbara {

// The events the host emits to the page.
namespace event {
inline constexpr std::string_view kSysStats = "sys://stats";
inline constexpr std::string_view kCursorPos = "cursor://pos";
inline constexpr std::string_view kMediaUpdate = "media://update";
inline constexpr std::string_view kNotifStatus = "notif://status";
inline constexpr std::string_view kNotifNew = "notif://new";
inline constexpr std::string_view kClipNew = "clip://new";
inline constexpr std::string_view kAiDelta = "ai://delta";  // {id, text}
inline constexpr std::string_view kAiDone = "ai://done";    // {id, error: text or null}
inline constexpr std::string_view kOpenSettings = "ui://open-settings";
inline constexpr std::string_view kQuickCapture = "ui://quick-capture";
inline constexpr std::string_view kDragEnter = "drag://enter";
inline constexpr std::string_view kDragOver = "drag://over";
inline constexpr std::string_view kDragDrop = "drag://drop";
inline constexpr std::string_view kDragLeave = "drag://leave";
}  // namespace event

struct EventSpec {
    std::string_view name;
    // Only the latest sample matters: a newer one replaces an older one still queued, so a
    // stalled page is not flooded.
    bool newest_wins;
};

// Every event, in one table.
std::span<const EventSpec> event_table();

// Exact lookup; null for a name outside the table.
const EventSpec* find_event(std::string_view name);

}  // namespace nimbara
