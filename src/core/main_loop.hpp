#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace nimbara {

// The event-loop thread, as seen from any other thread: work handed to it runs there, in the
// order it was posted.
class MainLoop {
  public:
    virtual ~MainLoop() = default;
    virtual void post(std::function<void()> work) = 0;
};

// A FIFO of work for the loop thread. `wake` asks the loop to call drain() soon; it is called only
// when the queue turns non-empty, so a burst costs one wake-up.
class PostQueue final : public MainLoop {
  public:
    explicit PostQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

    void post(std::function<void()> work) override;
    // Runs everything queued so far (work posted while draining runs in the next drain).
    void drain();

  private:
    std::function<void()> wake_;
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace nimbara
