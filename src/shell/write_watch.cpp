/*
 * Answers callers who wait for a write in one folder, using one background thread started by the
 * first await. On each pass the thread reads the folder's latest write time once. A caller whose
 * since is at or before that time gets true, a caller past its deadline gets false, and the rest
 * are put back and checked again after 50 ms. The destructor sets stopping_, wakes the thread and
 * joins it; callers still waiting then are never answered.
 */
#include "shell/write_watch.hpp"

#include "shell/folder_snapshot.hpp"

namespace nimbara {

// The engine writes about half a second after a change; a look every 50 ms answers well within it.
constexpr std::chrono::milliseconds kLookEvery{50};

WriteWatch::~WriteWatch() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WriteWatch::await(std::chrono::system_clock::time_point since, std::chrono::milliseconds limit,
                       std::function<void(bool)> done) {
    {
        std::lock_guard lock(mutex_);
        // The deadline uses the steady clock, so changes to wall-clock time do not move it; since
        // stays on the system clock for comparison with file times.
        waiting_.push_back({since, std::chrono::steady_clock::now() + limit, std::move(done)});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void WriteWatch::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (waiting_.empty()) {
            // With nobody waiting, the thread sleeps without polling until an await or the
            // destructor wakes it.
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            continue;
        }
        std::vector<Waiting> now = std::move(waiting_);
        waiting_.clear();
        lock.unlock();
        // Answered outside the lock: an answer may ask again.
        std::vector<Waiting> still;
        const auto at = std::chrono::steady_clock::now();
        // One read of the folder serves the whole batch.
        const std::optional<std::chrono::system_clock::time_point> written = last_write(folder_);
        for (Waiting& w : now) {
            if (written && *written >= w.since)
                w.done(true);
            else if (at >= w.until)
                w.done(false);
            else
                still.push_back(std::move(w));
        }
        lock.lock();
        for (Waiting& w : still) waiting_.push_back(std::move(w));
        // Its predicate checks only stopping_, so a new await's notify does not end this wait, and
        // a new caller may wait up to 50 ms for its first check.
        if (!waiting_.empty()) wake_.wait_for(lock, kLookEvery, [this] { return stopping_; });
    }
}

}  // namespace nimbara
