#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media/timeline.hpp"

namespace nimbara {

// What the current media session reports in one cycle. Fields the player leaves out or sends
// in the wrong type read as empty, false or 0.
struct SessionProperties {
    std::string title;
    std::string artist;
    std::string album;
    std::string app;  // display name of the source application
    bool playing = false;
    Timeline timeline;
};

struct SessionRead {
    enum class Kind {
        None,        // no current session
        Unreadable,  // a session whose properties could not be read this time
        Readable,
    };
    Kind kind = Kind::None;
    SessionProperties properties;
};

// The system's media sessions as the watcher thread sees them. Used from one thread only.
class MediaSession {
  public:
    virtual ~MediaSession() = default;
    // The current session, read afresh.
    virtual SessionRead read() = 0;
    // The picture of the track the last readable read() saw, or nothing. Bytes only: sizes and
    // types are checked by the caller.
    virtual std::optional<std::string> cover() = 0;
};

enum class MediaAction { Play, Pause, Toggle, Next, Prev };

// "play", "pause", "toggle", "next" or "prev", exactly; anything else is no action.
std::optional<MediaAction> parse_media_action(std::string_view text);

// Drives the session the island shows. Calls come from short-lived command threads, several at
// a time, and may block for a while.
class MediaControl {
  public:
    virtual ~MediaControl() = default;
    virtual void send(MediaAction action) = 0;
    // A position in milliseconds as the page sends it, negative values included.
    virtual void seek(std::int64_t position_ms) = 0;
};

}  // namespace nimbara
