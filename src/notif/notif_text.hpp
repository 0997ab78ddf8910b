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
// The part of a body that notify_lines() reads: ample for two lines of kMaxLineChars characters
// with their markup.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 10;

// What the island shows of one notification.
struct NotifLines {
    std::string title;  // the first non-blank line, or empty
    std::string text;   // the other non-blank lines joined with " · ", or empty
};

// The title is the summary's first non-blank line, trimmed (the island shows it on one line; the
// rest of the summary goes), else the body's first non-blank line; the text is the body's other
// non-blank lines, kept as they are. Title and text are cut to kMaxLineChars characters each.
NotifLines notification_lines(std::string_view summary, std::string_view body);

// The lines of a Notify call's summary and its body with markup: notification_lines() of the
// summary and strip_body_markup() of the body's first kMaxBodyBytes, so a body of any size costs
// no more than that. A tag that does not end within them ends the text.
NotifLines notify_lines(std::string_view summary, std::string_view body);

// A sender's name or hint as notification_app() reads it: cut to kMaxAppChars, so whichever of the
// two it picks comes out the same.
std::string app_part(std::string_view name);

// The sender's name: its own, else its desktop-entry hint, cut to kMaxAppChars; nothing when
// both are empty.
std::optional<std::string> notification_app(std::string_view app_name,
                                            std::string_view desktop_entry);

// Outside text made safe for one line of the debug log: control characters (C0, DEL, C1) become
// \xNN or \u00NN and a backslash is doubled, so a name cannot break or forge a line, nor send a
// terminal escape to whoever reads the log.
std::string log_text(std::string_view text);

}  // namespace nimbara
