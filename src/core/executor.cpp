/*
 * Runs posted work on a pool of threads that the first post spawns while holding the lock. Workers
 * sleep on the condition variable until work is queued or the destructor sets stopping_, and they
 * finish what is still queued before they exit.
 */
#include "core/executor.hpp"

#include <system_error>

#include "core/fail_fast.hpp"

namespace nimbara {

// Zero is raised to one, so posted work always has a thread to run on.
TaskPool::TaskPool(unsigned workers) : wanted_(workers == 0 ? 1 : workers) {}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
}

void TaskPool::start_locked() {
    // Started on first use, so a program that never runs a task never has these threads.
    try {
        while (workers_.size() < wanted_) workers_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
        fail_fast("failed to spawn thread");
    }
}

void TaskPool::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (workers_.empty()) start_locked();
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void TaskPool::run() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The queue is empty here only when stopping_ is set, so work queued before shutdown
            // still runs, and each worker returns once nothing is left.
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

}  // namespace nimbara
