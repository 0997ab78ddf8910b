#pragma once

#include <chrono>
#include <optional>

#include "core/restart_backoff.hpp"

namespace nimbara {

// What the watching parent does when the program it started ends. A program that ended by
// itself (any exit code, its own abort) or by a quit signal it was sent is left ended; one the
// system ended (a fault, an engine's fatal error, the out-of-memory killer) is started again with
// the page's back-off, unless the parent was asked to stop meanwhile.
class Supervision {
  public:
    using Clock = RestartBackoff::Clock;
    enum class EndKind {
        // It returned from main, called exit or aborted (a check that failed, a sanitizer's
        // report): its own decision, which a restart would only repeat.
        Exited,
        // A quit signal (interrupt, terminate, hang-up) ended it: someone insisted on its end.
        QuitSignal,
        // Any other signal: it did not choose to end.
        Fault,
    };
    struct Decision {
        bool restart = false;
        // Before starting it again.
        std::chrono::milliseconds wait{0};
    };

    Supervision() = default;
    explicit Supervision(RestartBackoff::Options options) : restarts_(options) {}

    // A quit signal reached the parent: whatever happens next, nothing is started again.
    void stop_asked() { stopping_ = true; }
    bool stopping() const { return stopping_; }

    Decision ended(EndKind kind, Clock::time_point now);
    void restarted(Clock::time_point now) { restarts_.restarted(now); }
    // Restarts in the current row.
    int in_a_row() const { return restarts_.in_a_row(); }

  private:
    RestartBackoff restarts_;
    bool stopping_ = false;
};

}  // namespace nimbara
