#pragma once

#include <chrono>
#include <optional>

namespace nimbara {

// Whether and when to start something again after it ended by itself (the page's process):
// at once the first time, then waiting twice as long each time it ends again soon after its
// restart, and no more after a few of those in a row. One that stays up a while starts afresh.
class RestartBackoff {
  public:
    using Clock = std::chrono::steady_clock;
    struct Options {
        std::chrono::milliseconds first{250};
        std::chrono::milliseconds longest{8000};
        int most_in_a_row = 5;
        // A restart that lived this long ends the row.
        std::chrono::milliseconds settled{60000};
    };

    RestartBackoff() : RestartBackoff(Options{}) {}
    explicit RestartBackoff(Options options) : options_(options) {}

    // It ended at `now`: the wait before starting it again, or nothing when it should stay down
    // (for good, once a row has been too long).
    std::optional<std::chrono::milliseconds> ended(Clock::time_point now);
    // It was started again at `now`.
    void restarted(Clock::time_point now) { restarted_at_ = now; }
    // Restarts in the current row.
    int in_a_row() const { return in_a_row_; }

  private:
    Options options_;
    int in_a_row_ = 0;
    bool gave_up_ = false;
    std::optional<Clock::time_point> restarted_at_;
};

}  // namespace nimbara
