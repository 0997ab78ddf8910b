#pragma once

#include <memory>

#include "core/events.hpp"
#include "media/media_session.hpp"
#include "media/media_watcher.hpp"
#include "media/player_choice.hpp"

namespace nimbara {

// The media session of the desktop: MPRIS players on the session bus. The watcher publishes the
// player it shows in `shown`, and the control drives only that one.
std::unique_ptr<MediaControl> make_system_media_control(const CurrentPlayer& shown);
void start_system_media_thread(EventSink& events, MediaState& state, CurrentPlayer& shown);

}  // namespace nimbara
