#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace nimbara {

// What the host does when the page that asked for work is gone (its process ended, or another
// page replaced it): work it started runs for nobody from then on. Listeners are added while the
// commands are registered, before the loop runs, and are called on the loop thread.
class PageGone {
  public:
    void listen(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void notify() const {
        for (const auto& listener : listeners_) listener();
    }

  private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace nimbara
