/*
 * Builds the list of icons from the embedded PNGs, skipping sizes whose file is missing or fails
 * to decode, and picks the one nearest a requested size.
 */
#include "app_config.hpp"

#include <cstdlib>

#include "assets.hpp"

namespace nimbara {

AppConfig build_app_config() {
    AppConfig config;
    for (int size : {16, 24, 32, 48, 64, 256}) {
        std::string path = "/_icons/nimbara-" + std::to_string(size) + ".png";
        if (const EmbeddedFile* f = find_embedded(path)) {
            if (auto bytes = embedded_bytes(*f)) config.icons.push_back({size, std::move(*bytes)});
        }
    }
    return config;
}

const IconImage* pick_icon(const AppConfig& config, int size) {
    const IconImage* best = nullptr;
    for (const auto& icon : config.icons) {
        // The comparison is strict, so on a tie the earlier, smaller icon stays: asking for 20
        // gives 16, not 24. With no icons the result is null.
        if (!best || std::abs(icon.size - size) < std::abs(best->size - size)) best = &icon;
    }
    return best;
}

}  // namespace nimbara
