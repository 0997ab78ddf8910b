#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "media/linux/cover_source.hpp"
#include "media/media_session.hpp"
#include "media/player_choice.hpp"

namespace nimbara {

// The watcher's view of the MPRIS players on a bus (empty address: the session bus). It polls
// every player each cycle, picks the one to show, publishes that choice and reads it; a cover
// download holds a cycle at most `cover_wait`.
std::unique_ptr<MediaSession> make_mpris_session(std::string bus_address, CurrentPlayer& current,
                                                 HttpClient& http,
                                                 std::chrono::milliseconds cover_wait = kCoverWait);

// Buttons and seeking for the player the watcher shows, each request on a connection of its own.
std::unique_ptr<MediaControl> make_mpris_control(std::string bus_address,
                                                 const CurrentPlayer& current);

}  // namespace nimbara
