#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nimbara {

// The longest text, in bytes, that crosses the bridge: a longer one never does.
inline constexpr std::size_t kMaxClipBytes = 19'999;

// What one read of the clipboard gave: its text as bytes (meant as UTF-8), or nothing when the read
// failed or the content is not for the history (no owner, no text, too big, a secret).
using ClipRead = std::optional<std::string>;

// One read of the clipboard as the watcher sees it. `failed` when the owner did not answer in time
// or its answer could not be read: the same copy is worth another read.
struct ClipboardRead {
    ClipRead text;
    bool failed = false;
};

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

// Spaces reads out: a change is read once the new owner has held the clipboard for kSettle, then
// at most one read per gap; a change inside the gap is read at its end, so a burst of copies ends
// with its newest one read. The settling leaves a new owner to whoever pastes right after copying
// (a script, an editor's clipboard provider): owners such as xclip serve one big transfer at a
// time and drop a request that comes meanwhile, so a read of ours then would hang that paste. A
// read that failed leaves the change pending: it is read again one gap after the failure (a busy
// program may answer by then), at most kMaxTries reads per change of owner; a newer change starts
// its own count.
class ClipboardReadPacer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSettle{500};
    static constexpr std::chrono::milliseconds kGap{700};
    static constexpr int kMaxTries = 3;

    void changed(Clock::time_point now) {
        pending_ = true;
        tries_ = 0;
        changed_at_ = now;
    }
    // When the pending read may run; nothing when no change waits.
    std::optional<Clock::time_point> due() const;
    // A read starts.
    void read_at(Clock::time_point now);
    // The read that started last has failed, seen at `now`.
    void failed(Clock::time_point now);

  private:
    bool pending_ = false;
    int tries_ = 0;
    std::optional<Clock::time_point> last_read_;
    Clock::time_point changed_at_;
};

}  // namespace nimbara
