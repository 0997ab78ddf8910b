#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace nimbara {

// A cover picture as a data address. Shared, because it can be ten million characters long and
// every cycle stores it again.
using CoverData = std::shared_ptr<const std::string>;

// The media record the page receives, in the event and as the answer of get_media.
struct MediaInfo {
    bool has_session = false;
    std::string key;
    std::string title;
    std::string artist;
    std::string album;
    std::string app;
    bool playing = false;
    std::int64_t position_ms = 0;
    std::int64_t duration_ms = 0;
    CoverData art;  // null when there is none
};

// Keys in the order the page's contract lists them.
json to_json(const MediaInfo& info);

// Title, artist and album joined by "|".
std::string track_key(std::string_view title, std::string_view artist, std::string_view album);

// The display name of a source application id: ".exe" removed from the end as often as it
// stands there, the text after the last "!", then after the last ".", the first character
// upper-cased.
std::string app_name_from_id(std::string_view id);

}  // namespace nimbara
