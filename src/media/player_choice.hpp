#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nimbara {

// A player on the bus and the playback status it reported this cycle ("" when unreadable).
struct PlayerStatus {
    std::string name;
    std::string status;
};

// Picks the player the island shows, one cycle after another: among the playing ones the one
// seen to start playing last; when none plays, the previous choice while it stays, else the
// first paused one by name, else the first by name. Equal starts go by name.
class PlayerChooser {
  public:
    std::optional<std::string> choose(std::vector<PlayerStatus> players);

  private:
    std::uint64_t cycle_ = 0;
    std::map<std::string, std::uint64_t> started_;  // players playing now, and since when
    std::optional<std::string> current_;
};

// The watcher's choice, published for the command threads, so that a button only ever drives
// the player the island shows.
class CurrentPlayer {
  public:
    struct Choice {
        bool published = false;  // false until the watcher's first choice
        std::optional<std::string> name;
    };
    void publish(std::optional<std::string> name);
    Choice read() const;

  private:
    mutable std::mutex mutex_;
    Choice choice_;
};

}  // namespace nimbara
