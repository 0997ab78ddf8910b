#include "notif/notify_pairing.hpp"

#include <algorithm>

namespace nimbara {

void NotifyPairing::open(OpenId id) {
    if (!open_.insert(id).second) return;
    open_order_.push_back(std::move(id));
    while (open_.size() > kMaxOpen) {
        open_.erase(open_order_.front());
        open_order_.pop_front();
    }
    // Closed ids linger in the order list; drop them once they outnumber the open ones, so the
    // list follows what is open now rather than filling up to the cap over an hour of
    // notifications that all closed. The slack keeps the sweep rare: at most one per
    // kOrderSlack notifications, or per as many as are open.
    if (open_order_.size() > 2 * open_.size() + kOrderSlack) {
        std::erase_if(open_order_, [this](const OpenId& i) { return !open_.contains(i); });
    }
}

void NotifyPairing::owner_changed(const std::string& previous) {
    open_.clear();
    open_order_.clear();
    // Calls seen so far went to the previous owner, which will not answer them now (or answers
    // for notifications it no longer shows). With no previous owner a call may be waiting for
    // the server the bus is starting for it: that one stays.
    if (previous.empty()) return;
    std::erase_if(pending_, [&previous](const BusCopy& c) {
        return c.server == kNotificationsName || c.server == previous;
    });
}

std::vector<AcceptedNotify> NotifyPairing::take(std::vector<BusCopy> copies, std::int64_t now_ms) {
    std::vector<AcceptedNotify> out;
    for (BusCopy& copy : copies) {
        switch (copy.kind) {
            case BusCopy::Kind::Notify:
                // The server answers in the order it was called, so the oldest call is the one
                // answered next: past the cap the newest goes, never the one about to pair.
                if (pending_.size() < kMaxPending) {
                    pending_.push_back(std::move(copy));
                } else {
                    ++let_go_;
                }
                break;
            case BusCopy::Kind::Reply:
            case BusCopy::Kind::Error: {
                auto it = std::find_if(pending_.begin(), pending_.end(), [&](const BusCopy& c) {
                    return c.serial == copy.serial && c.caller == copy.caller;
                });
                if (it == pending_.end()) break;
                BusCopy call = std::move(*it);
                pending_.erase(it);
                OpenId id{copy.server, copy.id};
                if (copy.kind == BusCopy::Kind::Error || open_.contains(id)) break;
                open(std::move(id));
                out.push_back({std::move(call), copy.id, copy.at_ms});
                break;
            }
            case BusCopy::Kind::Closed:
                open_.erase({copy.server, copy.id});
                break;
            case BusCopy::Kind::OwnerChanged:
                owner_changed(copy.server);
                break;
        }
    }
    std::erase_if(pending_,
                  [now_ms](const BusCopy& c) { return now_ms - c.at_ms > kUnansweredMs; });
    return out;
}

void NotifyPairing::clear() {
    pending_.clear();
    let_go_ = 0;
    open_.clear();
    open_order_.clear();
}

}  // namespace nimbara
