#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/events.hpp"
#include "media/media_info.hpp"
#include "media/media_session.hpp"

namespace nimbara {

// The latest cycle's record, with the current track's cover; none before the first cycle.
class MediaState {
  public:
    void store(MediaInfo info);
    std::optional<MediaInfo> read() const;

  private:
    mutable std::mutex mutex_;
    std::optional<MediaInfo> info_;
};

// One media cycle after another: reads the current session, fetches the cover once per track
// (retrying a missing one a few times), stores the record and emits it.
class MediaWatcher {
  public:
    static constexpr std::chrono::milliseconds kPeriod{900};
    static constexpr std::uint8_t kMaxCoverRetries = 6;

    MediaWatcher(MediaSession& session, MediaState& state, EventSink& events)
        : session_(session), state_(state), events_(events) {}

    // One cycle; the record emitted, whose art is set only when this cycle sends the cover.
    MediaInfo cycle();

  private:
    bool fetch_cover();

    MediaSession& session_;
    MediaState& state_;
    EventSink& events_;
    std::string last_key_;
    CoverData cover_;
    std::uint8_t retries_ = 0;
    // An unreadable cycle made the page forget the cover; send it again with the next record.
    bool resend_cover_ = false;
};

using MediaSessionFactory = std::function<std::unique_ptr<MediaSession>()>;

// The watcher on a detached thread of its own, which makes its session through the factory and
// runs a cycle at once and then every 900 ms after the work. Ends the process if it cannot start.
void start_media_thread(EventSink& events, MediaState& state, MediaSessionFactory make_session);

}  // namespace nimbara
