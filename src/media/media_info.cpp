/*
 * Builds the page's JSON view of a media record, the key that tells one track from another, and a
 * short application name from a source id.
 */
#include "media/media_info.hpp"

#include "core/text.hpp"

namespace nimbara {

json to_json(const MediaInfo& info) {
    json out = json::object();
    out["hasSession"] = info.has_session;
    out["key"] = info.key;
    out["title"] = info.title;
    out["artist"] = info.artist;
    out["album"] = info.album;
    out["app"] = info.app;
    out["playing"] = info.playing;
    out["positionMs"] = info.position_ms;
    out["durationMs"] = info.duration_ms;
    // The cover string is copied into the JSON; an absent cover becomes null rather than a missing
    // key.
    out["art"] = info.art ? json(*info.art) : json(nullptr);
    return out;
}

std::string track_key(std::string_view title, std::string_view artist, std::string_view album) {
    std::string key;
    key.reserve(title.size() + artist.size() + album.size() + 2);
    // A "|" inside a field is kept as is, so ("a|b", "c", "d") gives "a|b|c|d"; three empty fields
    // give "||", never an empty key.
    key.append(title).append("|").append(artist).append("|").append(album);
    return key;
}

std::string app_name_from_id(std::string_view id) {
    constexpr std::string_view kExe = ".exe";
    while (id.size() >= kExe.size() && id.substr(id.size() - kExe.size()) == kExe)
        id.remove_suffix(kExe.size());
    if (auto bang = id.rfind('!'); bang != std::string_view::npos) id.remove_prefix(bang + 1);
    if (auto dot = id.rfind('.'); dot != std::string_view::npos) id.remove_prefix(dot + 1);
    return upper_case_first(id);
}

}  // namespace nimbara
