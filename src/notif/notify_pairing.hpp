#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <utility>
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
// the notifications still open, per server. A replacement of an open notification keeps its id and
// is not new; one whose earlier self was closed is. A server that quits or crashes never closes
// its ids and a new one numbers from 1 again, so a change of owner forgets them all.
class NotifyPairing {
  public:
    // A call not answered within this time never will be.
    static constexpr std::int64_t kUnansweredMs = 25'000;
    // Bounds for programs that flood the server or a server that never reports closings. A burst
    // of a few hundred at once is ordinary (a script, a mail client catching up), and each call
    // holds at most a few KiB of text, so the pending calls have room for more than that.
    static constexpr std::size_t kMaxPending = 1024;
    static constexpr std::size_t kMaxOpen = 1024;

    // The new notifications among the copies, in the order their answers arrived.
    std::vector<AcceptedNotify> take(std::vector<BusCopy> copies, std::int64_t now_ms);
    // Forgets every pending call and open id.
    void clear();

    bool is_open(const std::string& server, std::uint32_t id) const {
        return open_.contains({server, id});
    }
    std::size_t pending() const { return pending_.size(); }
    // How many calls were let go since the last ask because kMaxPending were waiting; zero after.
    std::size_t take_let_go() { return std::exchange(let_go_, 0); }
    // Ids held for the order of opening, closed ones among them.
    std::size_t remembered() const { return open_order_.size(); }

  private:
    using OpenId = std::pair<std::string, std::uint32_t>;  // server, id

    static constexpr std::size_t kOrderSlack = 32;

    void open(OpenId id);
    void owner_changed(const std::string& previous);

    std::deque<BusCopy> pending_;  // oldest first
    std::size_t let_go_ = 0;
    std::set<OpenId> open_;
    std::deque<OpenId> open_order_;  // oldest first; may hold ids closed since
};

}  // namespace nimbara
