/*
 * An in-memory Desktop and PointerSource for tests. The public fields are set directly and each
 * query reads them back. A handle missing from the map answers like a window that has closed: no
 * process, not a shell window and no frame.
 */
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "sys/desktop.hpp"
#include "sys/pointer_tracker.hpp"

namespace nimbara {

// A desktop in memory: windows by handle, a foreground window and the monitors.
class FakeDesktop final : public Desktop, public PointerSource {
  public:
    struct Window {
        std::optional<std::uint32_t> pid;
        // An empty frame stands for a window that closed between two questions.
        std::optional<Rect> frame;
        bool shell = false;
    };

    WindowHandle foreground = 0;
    std::map<WindowHandle, Window> windows;
    std::vector<Monitor> screens;
    std::optional<Point> pointer;

    WindowHandle foreground_window() override { return foreground; }
    std::optional<std::uint32_t> window_process(WindowHandle w) override {
        auto it = windows.find(w);
        return it == windows.end() ? std::nullopt : it->second.pid;
    }
    bool is_shell_window(WindowHandle w) override {
        auto it = windows.find(w);
        return it != windows.end() && it->second.shell;
    }
    std::optional<Rect> window_frame(WindowHandle w) override {
        auto it = windows.find(w);
        return it == windows.end() ? std::nullopt : it->second.frame;
    }
    // Returns a copy of screens, so callers cannot change the fake's monitors.
    std::vector<Monitor> monitors() override { return screens; }
    std::optional<Point> pointer_position() override { return pointer; }
};

}  // namespace nimbara
