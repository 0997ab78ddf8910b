/*
 * Binds the desktop media entry points to MPRIS: the empty address selects the session bus, and
 * the session thread downloads covers through the shared HTTP client.
 */
#include "media/linux/linux_media.hpp"

#include "media/linux/mpris_media.hpp"
#include "net/http_client.hpp"

namespace nimbara {

std::unique_ptr<MediaControl> make_system_media_control(const CurrentPlayer& shown) {
    return make_mpris_control({}, shown);
}

void start_system_media_thread(EventSink& events, MediaState& state, CurrentPlayer& shown) {
    start_media_thread(events, state,
                       [&shown] { return make_mpris_session({}, shown, shared_http_client()); });
}

}  // namespace nimbara
