#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "notif/notif_monitor.hpp"

namespace nimbara {

// A notification the server accepted and that was not already open.
struct AcceptedNotify {
    BusCopy call;            // the Notify call
    std::uint32_t id = 0;    // the id the server gave it
    std::int64_t at_ms = 0;  // when the answer arrived
};

// Pairs each Notify call with the server's answer (same caller and serial) and keeps the ids of
// the notifications still open. A replacement of an open notification keeps its id and is not new;
// one whose earlier self was closed is.
class NotifyPairing {
  public:
    // A call not answered within this time never will be.
    static constexpr std::int64_t kUnansweredMs = 25'000;
    // Bounds for programs that flood the server or a server that never reports closings.
    static constexpr std::size_t kMaxPending = 256;
    static constexpr std::size_t kMaxOpen = 1024;

    // The new notifications among the copies, in the order their answers arrived.
    std::vector<AcceptedNotify> take(std::vector<BusCopy> copies, std::int64_t now_ms);
    // Forgets every pending call and open id.
    void clear();

    bool is_open(std::uint32_t id) const { return open_.contains(id); }
    std::size_t pending() const { return pending_.size(); }

  private:
    void open(std::uint32_t id);
    void close(std::uint32_t id);

    std::deque<BusCopy> pending_;  // oldest first
    std::unordered_set<std::uint32_t> open_;
    std::deque<std::uint32_t> open_order_;  // oldest first; may hold ids closed since
};

}  // namespace nimbara
