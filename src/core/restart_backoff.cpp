/*
 * Each restart's wait comes from a count of restarts in a row. The count resets once a restart has
 * lived for settled, and reaching most_in_a_row gives up for good.
 */
#include "core/restart_backoff.hpp"

#include <algorithm>

namespace nimbara {

std::optional<std::chrono::milliseconds> RestartBackoff::ended(Clock::time_point now) {
    if (gave_up_) return std::nullopt;
    if (in_a_row_ > 0 && restarted_at_ && now - *restarted_at_ >= options_.settled) in_a_row_ = 0;
    if (in_a_row_ >= options_.most_in_a_row) {
        gave_up_ = true;
        return std::nullopt;
    }
    auto wait = options_.first;
    // After two restarts in a row, 250 ms doubles twice to 1000 ms.
    for (int i = 0; i < in_a_row_ && wait < options_.longest; ++i) wait *= 2;
    ++in_a_row_;
    return std::min(wait, options_.longest);
}

}  // namespace nimbara
