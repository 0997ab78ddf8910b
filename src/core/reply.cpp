/*
 * Copies of a Reply share one State. Only the first exchange of its atomic flag reaches the sink,
 * and the State's destructor, run when the last copy goes, sends an error if no answer was sent. A
 * default Reply has no state and drops answers.
 */
#include "core/reply.hpp"

#include <atomic>

namespace nimbara {

struct Reply::State {
    explicit State(Sink s) : sink(std::move(s)) {}
    ~State() {
        if (!answered.exchange(true) && sink)
            sink(CommandResult::failure("internal error: the command ended without an answer"));
    }
    Sink sink;
    std::atomic<bool> answered{false};
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Reply::operator()(CommandResult result) const {
    if (!state_ || state_->answered.exchange(true)) return;
    if (state_->sink) state_->sink(std::move(result));
}

bool Reply::answered() const {
    return state_ && state_->answered.load();
}

}  // namespace nimbara
