#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbara {

// Somewhere to run work off the calling thread.
class Executor {
  public:
    virtual ~Executor() = default;
    virtual void post(std::function<void()> work) = 0;
};

// A small fixed pool for the task commands. Work items must not block on other work items: the
// network commands hand their transfers to the HTTP client's own thread and answer from there.
class TaskPool final : public Executor {
  public:
    explicit TaskPool(unsigned workers = 4);
    ~TaskPool() override;
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void post(std::function<void()> work) override;

  private:
    void start_locked();
    void run();

    unsigned wanted_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace nimbara
