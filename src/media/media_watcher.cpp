/*
 * Keeps the latest media record behind a mutex for command threads, and produces it from a watcher
 * that reads the session each cycle, fetches a cover once per track key, stores the record with
 * the cached cover and emits it with the cover only when it is news. Key, cover, retry count and
 * resend flag carry over between cycles, so cycles must run in sequence on one thread.
 */
#include "media/media_watcher.hpp"

#include <system_error>
#include <thread>

#include "core/event_table.hpp"
#include "core/fail_fast.hpp"
#include "media/cover.hpp"

namespace nimbara {

void MediaState::store(MediaInfo info) {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
}

std::optional<MediaInfo> MediaState::read() const {
    std::lock_guard lock(mutex_);
    return info_;
}

bool MediaWatcher::fetch_cover() {
    std::optional<std::string> bytes = session_.cover();
    // Bytes that cover_data_address turns down count as no cover, so they are retried like a
    // missing one.
    cover_ = bytes ? cover_data_address(*bytes) : nullptr;
    return cover_ != nullptr;
}

MediaInfo MediaWatcher::cycle() {
    MediaInfo info;
    bool send_cover = false;
    SessionRead read = session_.read();
    if (read.kind == SessionRead::Kind::None) {
        cover_ = nullptr;
        last_key_.clear();
        resend_cover_ = false;
    } else if (read.kind == SessionRead::Kind::Unreadable) {
        // Key and cover are kept: a track unreadable for a moment does not lose its picture.
        resend_cover_ = true;
    } else {
        SessionProperties& p = read.properties;
        info.has_session = true;
        info.key = track_key(p.title, p.artist, p.album);
        info.title = std::move(p.title);
        info.artist = std::move(p.artist);
        info.album = std::move(p.album);
        info.app = std::move(p.app);
        // Clearing last_key_ on a lost session makes a returning track count as new, since a
        // readable key always holds two "|" and is never empty.
        if (info.key != last_key_) {
            last_key_ = info.key;
            retries_ = 0;
            fetch_cover();
            send_cover = true;
        } else if (cover_) {
            send_cover = resend_cover_;
        } else if (retries_ < kMaxCoverRetries) {
            ++retries_;
            send_cover = fetch_cover();
        }
        resend_cover_ = false;
        info.playing = p.playing;
        TimelineMs t = timeline_ms(p.timeline, p.playing);
        info.position_ms = t.position_ms;
        info.duration_ms = t.duration_ms;
    }

    // The store keeps the cover even on cycles that do not send it, so get_media still has the
    // picture while the event drops it.
    info.art = cover_;
    state_.store(info);
    if (!send_cover) info.art = nullptr;
    (void)events_.emit(event::kMediaUpdate, to_json(info));
    return info;
}

void start_media_thread(EventSink& events, MediaState& state, MediaSessionFactory make_session) {
    try {
        std::thread([&events, &state, make_session = std::move(make_session)] {
            std::unique_ptr<MediaSession> session = make_session();
            MediaWatcher watcher(*session, state, events);
            // The first cycle runs before any sleep, and each sleep follows the work, so cycles
            // are kPeriod apart plus the cycle's own time.
            for (;;) {
                watcher.cycle();
                std::this_thread::sleep_for(MediaWatcher::kPeriod);
            }
        }).detach();
    } catch (const std::system_error&) {
        fail_fast("failed to spawn thread");
    }
}

}  // namespace nimbara
