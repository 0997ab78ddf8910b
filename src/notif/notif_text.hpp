#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// Notification bodies may carry the small markup servers are allowed to render: <b>, <i>, <u>,
// <a href="…"> and <img …/>. Those tags go; every other "<" stays as text. Entities (&amp;, &lt;,
// &gt;, &quot;, &apos;, &#NN; and &#xNN;) are decoded; an unknown or broken one stays as it is.
std::string strip_body_markup(std::string_view body);

// Limits that keep a flood of huge notifications from filling the page's storage.
inline constexpr std::size_t kMaxAppChars = 256;
inline constexpr std::size_t kMaxLineChars = 4096;

// What the island shows of one notification.
struct NotifLines {
    std::string title;  // the first non-blank line, or empty
    std::string text;   // the other non-blank lines joined with " · ", or empty
};

// The summary, then the body's lines; lines of only white space are dropped, the others kept as
// they are. Title and text are cut to kMaxLineChars characters each.
NotifLines notification_lines(std::string_view summary, std::string_view body);

// The sender's name: its own, else its desktop-entry hint, cut to kMaxAppChars; nothing when
// both are empty.
std::optional<std::string> notification_app(std::string_view app_name,
                                            std::string_view desktop_entry);

}  // namespace nimbara
