/*
 * Chooses the media player to show, once per polling cycle, and passes the choice to other
 * threads. PlayerChooser counts cycles and keeps, for each player now playing, the cycle in which
 * it was first seen playing. A player that is absent or not playing in one call loses its recorded
 * start. CurrentPlayer keeps the last published choice behind a mutex.
 */
#include "media/player_choice.hpp"

#include <algorithm>

namespace nimbara {

std::optional<std::string> PlayerChooser::choose(std::vector<PlayerStatus> players) {
    ++cycle_;
    // Sorting by name makes ties and both fallbacks independent of the order in which players are
    // reported.
    std::sort(players.begin(), players.end(),
              [](const PlayerStatus& a, const PlayerStatus& b) { return a.name < b.name; });

    std::map<std::string, std::uint64_t> started;
    const PlayerStatus* latest = nullptr;
    std::uint64_t latest_start = 0;
    for (const PlayerStatus& p : players) {
        if (p.status != "Playing") continue;
        auto before = started_.find(p.name);
        // A player that was not playing last cycle takes the current cycle as its start, so it
        // outranks players that were already playing.
        std::uint64_t since = before == started_.end() ? cycle_ : before->second;
        started.emplace(p.name, since);
        // Sorted by name, so only a strictly later start replaces an earlier pick.
        if (!latest || since > latest_start) latest = &p, latest_start = since;
    }
    started_ = std::move(started);

    auto present = [&](const std::string& name) {
        return std::any_of(players.begin(), players.end(),
                           [&](const PlayerStatus& p) { return p.name == name; });
    };
    if (latest) {
        current_ = latest->name;
    } else if (current_ && present(*current_)) {
        // the previous choice stays
    } else {
        auto paused = std::find_if(players.begin(), players.end(),
                                   [](const PlayerStatus& p) { return p.status == "Paused"; });
        if (paused != players.end())
            current_ = paused->name;
        else if (!players.empty())
            current_ = players.front().name;
        else
            current_.reset();
    }
    return current_;
}

void CurrentPlayer::publish(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    choice_.published = true;
    choice_.name = std::move(name);
}

CurrentPlayer::Choice CurrentPlayer::read() const {
    std::lock_guard lock(mutex_);
    return choice_;
}

}  // namespace nimbara
