#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/status.hpp"
#include "platform/geometry.hpp"

namespace nimbara {

// The island's one window, as the commands see it. Sizes and positions are physical pixels.
class MainWindow {
  public:
    virtual ~MainWindow() = default;

    // Every monitor; the primary flagged only when the window system names one.
    virtual Outcome<std::vector<Monitor>> monitors() = 0;
    // The window's outer rectangle; none before the window system has one.
    virtual std::optional<Rect> frame() = 0;
    virtual Status resize(std::uint32_t width, std::uint32_t height) = 0;
    virtual Status move(std::int32_t x, std::int32_t y) = 0;

    virtual Outcome<bool> is_visible() = 0;
    virtual Status show() = 0;
    virtual Status hide() = 0;
    virtual Status set_always_on_top(bool on) = 0;
    virtual Status focus() = 0;
};

// Finds the main window; null once it is gone. Used by the tray, the hotkey and a second launch.
class WindowLocator {
  public:
    virtual ~WindowLocator() = default;
    virtual MainWindow* main_window() = 0;
};

// Shows the main window and gives it the keyboard focus, ignoring failures of either step.
inline void show_main_window(WindowLocator& locator) {
    if (MainWindow* w = locator.main_window()) {
        (void)w->show();
        (void)w->focus();
    }
}

}  // namespace nimbara

#include <mutex>

namespace nimbara {

// The main window's place as last seen by the loop thread, for threads that must not call the
// window toolkit (the pointer tracker). Physical pixels of the virtual screen; an empty rectangle
// before the window system has placed the window.
struct WindowSnapshot {
    Rect place;
    double scale = 1.0;
    bool visible = false;
};

class WindowWatch {
  public:
    void publish(const WindowSnapshot& s) {
        std::lock_guard lock(mutex_);
        snapshot_ = s;
    }
    WindowSnapshot read() const {
        std::lock_guard lock(mutex_);
        return snapshot_;
    }

  private:
    mutable std::mutex mutex_;
    WindowSnapshot snapshot_;
};

}  // namespace nimbara
