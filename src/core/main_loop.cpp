/*
 * Queues work under the lock. drain swaps the whole queue out and runs that batch without the
 * lock, so the work it runs may post more.
 */
#include "core/main_loop.hpp"

namespace nimbara {

void PostQueue::post(std::function<void()> work) {
    bool was_empty;
    {
        std::lock_guard lock(mutex_);
        was_empty = queue_.empty();
        queue_.push_back(std::move(work));
    }
    if (was_empty && wake_) wake_();
}

void PostQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& work : batch) work();
}

}  // namespace nimbara
