#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "version.hpp"

namespace nimbara {

struct Identity {
    std::string product_name = "Nimbara";
    std::string version = kVersion;
    std::string identifier = "com.nimbara.app";
    std::string package_name = "nimbara";
    std::string description =
        "Nimbara, notch untuk desktop dengan informasi pasar, musik, jadwal salat dan asisten AI.";
};

// The one window: created hidden at start, placed by the page's first size request.
struct WindowConfig {
    std::string label = "main";
    std::string url = "index.html";
    std::string title = "Nimbara";
    double width = 372.0;
    double height = 70.0;
    bool resizable = false;
    bool focusable = true;
    bool transparent = true;
    bool decorations = false;
    bool shadow = false;
    bool visible = false;
    bool always_on_top = true;
    bool skip_taskbar = true;
    bool drag_drop = true;
    bool zoom_hotkeys = false;
    bool incognito = false;
};

struct IconImage {
    int size;
    std::string png;  // PNG bytes
};

struct AppConfig {
    Identity identity;
    WindowConfig window;
    // The page's origin. Local storage belongs to it, so it must never change between releases.
    std::string origin = "nimbara://app";
    std::vector<IconImage> icons;  // 16 to 256 px; empty when none could be loaded
};

// Builds the compiled-in configuration. Runs once, on a thread of its own.
AppConfig build_app_config();

// Finds the default icon closest to `size` pixels, or none.
const IconImage* pick_icon(const AppConfig& config, int size);

}  // namespace nimbara
