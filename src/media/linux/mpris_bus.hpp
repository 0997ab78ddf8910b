#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/player_choice.hpp"

namespace nimbara {

inline constexpr std::string_view kMprisPrefix = "org.mpris.MediaPlayer2.";

struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// A private connection to one bus for one thread, made on first use and made again after it
// closed. Every call waits at most the given time-out.
class MprisBus {
  public:
    // An empty address means the session bus.
    MprisBus(std::string address, std::chrono::milliseconds timeout);
    ~MprisBus();
    MprisBus(const MprisBus&) = delete;
    MprisBus& operator=(const MprisBus&) = delete;

    // False when no connection could be made.
    bool connect();

    // Names on the bus that begin with the MPRIS prefix; nothing when the bus could not be asked.
    std::optional<std::vector<std::string>> players();
    // Each player's playback status ("" when it could not be read).
    std::vector<PlayerStatus> statuses(const std::vector<std::string>& players);
    // One property's value, or null.
    VariantPtr get(const std::string& player, const char* interface, const char* property);
    // Calls a method of the player interface and drops the answer.
    void call(const std::string& player, const char* method, GVariant* parameters);

  private:
    std::string address_;
    int timeout_ms_;
    GDBusConnection* connection_ = nullptr;
};

inline constexpr const char* kMprisRoot = "org.mpris.MediaPlayer2";
inline constexpr const char* kMprisPlayer = "org.mpris.MediaPlayer2.Player";

// Readers of metadata values; a missing or mistyped entry reads as empty or nothing.
std::string metadata_text(GVariant* metadata, const char* key);
std::string metadata_artists(GVariant* metadata);
// An integer of any D-Bus integer type that fits the signed 64-bit range.
std::optional<std::int64_t> variant_int64(GVariant* value);
std::optional<std::int64_t> metadata_int64(GVariant* metadata, const char* key);

// The player the island shows: the watcher's published choice, else the choice rule applied to
// the bus as it is now.
std::optional<std::string> shown_player(const CurrentPlayer& current, MprisBus& bus);

}  // namespace nimbara
