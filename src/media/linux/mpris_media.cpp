/*
 * Implements the MPRIS media session that the watcher polls and the control that sends commands.
 * Each session read lists the players and picks one with a chooser kept across reads. It publishes
 * that pick to the shared CurrentPlayer, then reads metadata, identity, playback status and
 * position. The art address it finds is kept for the cover() call that follows the read. The
 * control opens a new bus connection for each command, finds the shown player through
 * shown_player, and calls the matching MPRIS method.
 */
#include "media/linux/mpris_media.hpp"

#include "media/linux/cover_source.hpp"
#include "media/linux/mpris_bus.hpp"
#include "media/media_info.hpp"
#include "media/timeline.hpp"

namespace nimbara {
namespace {

// The watcher waits less than a command thread: it must keep its pace.
constexpr std::chrono::milliseconds kWatcherTimeout{1000};
// Commands run on their own connections, outside the watcher's pace, and may wait longer.
constexpr std::chrono::milliseconds kCommandTimeout{2000};
// MPRIS gives times in microseconds; the timeline is told there are 1000 of them per millisecond.
constexpr std::int64_t kMicrosecondsPerMs = 1000;
// The track id that means no track; it cannot be a SetPosition target.
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// "org.mpris.MediaPlayer2.vlc.instance4321" gives "vlc".
std::string bus_name_app(std::string_view name) {
    // Precondition: the name begins with the MPRIS prefix, as every name from players() does.
    name.remove_prefix(kMprisPrefix.size());
    if (auto instance = name.find(".instance"); instance != std::string_view::npos)
        name = name.substr(0, instance);
    return std::string(name);
}

class MprisSession final : public MediaSession {
  public:
    MprisSession(std::string address, CurrentPlayer& current, HttpClient& http,
                 std::chrono::milliseconds cover_wait)
        : bus_(std::move(address), kWatcherTimeout), current_(current), covers_(http, cover_wait) {}

    SessionRead read() override {
        // Cleared first, so a read that fails or shows no player leaves cover() with nothing
        // instead of the previous track's art.
        art_url_.clear();
        std::optional<std::vector<std::string>> players = bus_.players();
        std::vector<PlayerStatus> statuses;
        // When the bus cannot be listed the statuses stay empty, and the chooser picks from no
        // players.
        if (players) statuses = bus_.statuses(*players);
        std::optional<std::string> shown = chooser_.choose(statuses);
        // Published even when nothing is shown, so the control sees that no player is shown
        // instead of choosing one itself.
        current_.publish(shown);
        if (!shown) return {};

        SessionRead out;
        VariantPtr metadata = bus_.get(*shown, kMprisPlayer, "Metadata");
        // A missing or non-dictionary Metadata, as from a player that vanished after the listing,
        // gives an unreadable read.
        if (!metadata || !g_variant_is_of_type(metadata.get(), G_VARIANT_TYPE_VARDICT)) {
            out.kind = SessionRead::Kind::Unreadable;
            return out;
        }
        out.kind = SessionRead::Kind::Readable;
        SessionProperties& p = out.properties;
        p.title = metadata_text(metadata.get(), "xesam:title");
        p.artist = metadata_artists(metadata.get());
        p.album = metadata_text(metadata.get(), "xesam:album");
        art_url_ = metadata_text(metadata.get(), "mpris:artUrl");

        VariantPtr identity = bus_.get(*shown, kMprisRoot, "Identity");
        std::string app;
        if (identity && g_variant_is_of_type(identity.get(), G_VARIANT_TYPE_STRING))
            app = g_variant_get_string(identity.get(), nullptr);
        // Identity is a display name ("Music Box 4.3"): only the bus name is an id to shorten.
        p.app = app.empty() ? app_name_from_id(bus_name_app(*shown)) : app;

        // Only the exact text "Playing" counts; "playing" does not.
        for (const PlayerStatus& s : statuses)
            if (s.name == *shown) p.playing = s.status == "Playing";

        // The player reports its position as of now: nothing to extrapolate.
        VariantPtr position = bus_.get(*shown, kMprisPlayer, "Position");
        p.timeline.units_per_ms = kMicrosecondsPerMs;
        // A missing or unreadable length or position reads as 0.
        p.timeline.end = metadata_int64(metadata.get(), "mpris:length").value_or(0);
        p.timeline.position = variant_int64(position.get()).value_or(0);
        return out;
    }

    // Relies on the art address from the latest read(), so it must be called after that read.
    std::optional<std::string> cover() override {
        if (art_url_.empty()) return std::nullopt;
        return covers_.read(art_url_);
    }

  private:
    MprisBus bus_;
    CurrentPlayer& current_;
    CoverReader covers_;
    // Kept across reads, so the choice rule can take the earlier pick into account.
    PlayerChooser chooser_;
    std::string art_url_;
};

const char* method_name(MediaAction action) {
    switch (action) {
        case MediaAction::Play:
            return "Play";
        case MediaAction::Pause:
            return "Pause";
        case MediaAction::Toggle:
            return "PlayPause";
        case MediaAction::Next:
            return "Next";
        case MediaAction::Prev:
            return "Previous";
    }
    // An action outside the switch gives an empty method name.
    return "";
}

class MprisControl final : public MediaControl {
  public:
    MprisControl(std::string address, const CurrentPlayer& current)
        : address_(std::move(address)), current_(current) {}

    void send(MediaAction action) override {
        // A connection for this command alone, so a command never shares the watcher's connection.
        MprisBus bus(address_, kCommandTimeout);
        std::optional<std::string> player = shown_player(current_, bus);
        if (player) bus.call(*player, method_name(action), nullptr);
    }

    void seek(std::int64_t position_ms) override {
        MprisBus bus(address_, kCommandTimeout);
        std::optional<std::string> player = shown_player(current_, bus);
        if (!player) return;
        // Converts milliseconds to microseconds; the tests below show -500 becomes 0 and the
        // 64-bit maximum stays the maximum.
        const std::int64_t target = seek_target(position_ms, kMicrosecondsPerMs);
        VariantPtr metadata = bus.get(*player, kMprisPlayer, "Metadata");
        if (metadata && g_variant_is_of_type(metadata.get(), G_VARIANT_TYPE_VARDICT)) {
            // The track id must be an object path; a string-typed id, a missing id or NoTrack
            // falls through to a relative Seek.
            VariantPtr track(g_variant_lookup_value(metadata.get(), "mpris:trackid",
                                                    G_VARIANT_TYPE_OBJECT_PATH));
            if (track && std::string_view(g_variant_get_string(track.get(), nullptr)) != kNoTrack) {
                bus.call(*player, "SetPosition",
                         g_variant_new("(ox)", g_variant_get_string(track.get(), nullptr), target));
                return;
            }
        }
        // Without a track id only a relative jump is possible, from the position as of now.
        std::optional<std::int64_t> now =
            variant_int64(bus.get(*player, kMprisPlayer, "Position").get());
        // If the position cannot be read, nothing is sent.
        if (!now) return;
        // The offset saturates; for example, a target of 83,000,000 from 10,000,000 seeks by
        // 73,000,000.
        bus.call(*player, "Seek", g_variant_new("(x)", saturating_sub(target, *now)));
    }

  private:
    std::string address_;
    const CurrentPlayer& current_;
};

}  // namespace

std::unique_ptr<MediaSession> make_mpris_session(std::string bus_address, CurrentPlayer& current,
                                                 HttpClient& http,
                                                 std::chrono::milliseconds cover_wait) {
    return std::make_unique<MprisSession>(std::move(bus_address), current, http, cover_wait);
}

std::unique_ptr<MediaControl> make_mpris_control(std::string bus_address,
                                                 const CurrentPlayer& current) {
    return std::make_unique<MprisControl>(std::move(bus_address), current);
}

}  // namespace nimbara
