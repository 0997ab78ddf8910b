#include "notif/notify_pairing.hpp"

#include <algorithm>

namespace nimbara {

void NotifyPairing::open(std::uint32_t id) {
    if (!open_.insert(id).second) return;
    open_order_.push_back(id);
    while (open_.size() > kMaxOpen) {
        open_.erase(open_order_.front());
        open_order_.pop_front();
    }
    // Closed ids linger in the order list; drop them once they outnumber the open ones.
    if (open_order_.size() > 2 * kMaxOpen) {
        std::erase_if(open_order_, [this](std::uint32_t i) { return !open_.contains(i); });
    }
}

void NotifyPairing::close(std::uint32_t id) {
    open_.erase(id);
}

std::vector<AcceptedNotify> NotifyPairing::take(std::vector<BusCopy> copies, std::int64_t now_ms) {
    std::vector<AcceptedNotify> out;
    for (BusCopy& copy : copies) {
        switch (copy.kind) {
            case BusCopy::Kind::Notify:
                pending_.push_back(std::move(copy));
                if (pending_.size() > kMaxPending) pending_.pop_front();
                break;
            case BusCopy::Kind::Reply:
            case BusCopy::Kind::Error: {
                auto it = std::find_if(pending_.begin(), pending_.end(), [&](const BusCopy& c) {
                    return c.serial == copy.serial && c.caller == copy.caller;
                });
                if (it == pending_.end()) break;
                BusCopy call = std::move(*it);
                pending_.erase(it);
                if (copy.kind == BusCopy::Kind::Error || open_.contains(copy.id)) break;
                open(copy.id);
                out.push_back({std::move(call), copy.id, copy.at_ms});
                break;
            }
            case BusCopy::Kind::Closed:
                close(copy.id);
                break;
        }
    }
    std::erase_if(pending_,
                  [now_ms](const BusCopy& c) { return now_ms - c.at_ms > kUnansweredMs; });
    return out;
}

void NotifyPairing::clear() {
    pending_.clear();
    open_.clear();
    open_order_.clear();
}

}  // namespace nimbara
