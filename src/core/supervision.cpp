/*
 * Only a fault while no stop is pending reaches the back-off, which may still decline a restart.
 */
#include "core/supervision.hpp"

namespace nimbara {

Supervision::Decision Supervision::ended(EndKind kind, Clock::time_point now) {
    if (stopping_ || kind != EndKind::Fault) return {};
    std::optional<std::chrono::milliseconds> wait = restarts_.ended(now);
    if (!wait) return {};
    return {.restart = true, .wait = *wait};
}

}  // namespace nimbara
