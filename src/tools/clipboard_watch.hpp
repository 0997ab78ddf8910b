#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// Texts of this size or more never cross the bridge.
inline constexpr std::size_t kMaxClipBytes = 19'999;

// What one read of the clipboard gave: its text as bytes (meant as UTF-8), or nothing when the read
// failed or the content is not for the history (no owner, no text, too big, a secret).
using ClipRead = std::optional<std::string>;

// Decides which reads become "clip://new". Only an emitted text becomes the last text, so a skipped
// copy in between never makes the same text count as new.
class ClipboardHistoryFilter {
  public:
    // The text on the clipboard at start: it is the last text but is never emitted.
    explicit ClipboardHistoryFilter(const ClipRead& at_start);

    // The text to emit for this read, if any: cut at its first NUL, invalid bytes as U+FFFD, not
    // blank, at most kMaxClipBytes, and different from the last text.
    std::optional<std::string> next(const ClipRead& read);

    const std::string& last_text() const { return last_; }

  private:
    std::string last_;
};

// Spaces reads out: a change is read at once, then at most one read per gap; a change inside the
// gap is read at its end, so a burst of copies ends with its newest one read.
class ClipboardReadPacer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kGap{700};

    void changed() { pending_ = true; }
    // When the pending read may run; nothing when no change waits.
    std::optional<Clock::time_point> due() const;
    void read_at(Clock::time_point now);

  private:
    bool pending_ = false;
    std::optional<Clock::time_point> last_read_;
};

}  // namespace nimbara
