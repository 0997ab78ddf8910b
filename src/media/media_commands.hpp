#pragma once

#include <functional>

#include "core/dispatcher.hpp"
#include "media/media_session.hpp"
#include "media/media_watcher.hpp"

namespace nimbara {

// Starts work that nobody waits for; the program's own starts a detached thread.
using Spawn = std::function<void(std::function<void()>)>;

// get_media answers the stored record (null before the first cycle); media_control and
// media_seek hand their request to a thread of their own and answer null at once.
void register_media_commands(Dispatcher& dispatcher, const MediaState& state, MediaControl& control,
                             const Spawn& spawn);
void register_media_commands(Dispatcher& dispatcher, const MediaState& state,
                             MediaControl& control);

}  // namespace nimbara
