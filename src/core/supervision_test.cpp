/*
 * Replays sequences of ends against a fresh Supervision per case and checks each decision and its
 * wait. The cases cover back-off growth from 250 ms to the 1000 ms cap, the refusal after three
 * restarts in a row, and a stop asked before a fault.
 */
#include "core/supervision.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nimbara {
namespace {

using namespace std::chrono_literals;
using Kind = Supervision::EndKind;

// Each end, 100 ms after the last start: how it ended, whether a stop was asked first, and the
// wait expected before the next start (-1: left ended).
struct End {
    Kind kind;
    bool stop_first;
    // Compared with Decision::wait in milliseconds; any negative value means restart must be
    // false.
    long long wait_ms;
};

TEST(Supervision, StartsAgainOnlyWhatTheSystemEndedAndNotAfterAStop) {
    const struct {
        const char* what;
        std::vector<End> ends;
    } cases[] = {
        {"its own exit is left alone", {{Kind::Exited, false, -1}}},
        {"a quit signal's end is left alone", {{Kind::QuitSignal, false, -1}}},
        {"a fault restarts with the back-off",
         {{Kind::Fault, false, 250}, {Kind::Fault, false, 500}, {Kind::Exited, false, -1}}},
        {"a fault once a stop was asked is left alone", {{Kind::Fault, true, -1}}},
        {"faults in a row are given up on",
         {{Kind::Fault, false, 250},
          {Kind::Fault, false, 500},
          {Kind::Fault, false, 1000},
          {Kind::Fault, false, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Supervision watch({.first = 250ms, .longest = 1000ms, .most_in_a_row = 3, .settled = 60s});
        // An hour past the clock's epoch, with a first start recorded, so the first end is judged
        // against a start like every later one.
        auto now = Supervision::Clock::time_point{} + 1h;
        watch.restarted(now);
        for (const End& end : c.ends) {
            if (end.stop_first) watch.stop_asked();
            now += 100ms;
            Supervision::Decision d = watch.ended(end.kind, now);
            EXPECT_EQ(d.restart, end.wait_ms >= 0);
            if (end.wait_ms >= 0) {
                EXPECT_EQ(d.wait.count(), end.wait_ms);
            }
            // Only a granted restart is recorded, and at the time it would happen: now plus the
            // wait.
            if (d.restart) watch.restarted(now + d.wait);
        }
    }
}

}  // namespace
}  // namespace nimbara
