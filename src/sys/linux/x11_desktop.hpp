#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "sys/desktop.hpp"
#include "sys/pointer_tracker.hpp"

namespace nimbara {

// The desktop as an X11 window manager describes it, over a connection of its own: make one per
// thread. The connection opens lazily and is re-opened after it breaks, at most every 2 s. A window
// that closes between two requests only makes the answers empty; X errors never end the process.
class X11Desktop final : public Desktop, public PointerSource {
  public:
    // An empty display name means $DISPLAY.
    explicit X11Desktop(std::string display = {});
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    WindowHandle foreground_window() override;
    std::optional<std::uint32_t> window_process(WindowHandle window) override;
    bool is_shell_window(WindowHandle window) override;
    std::optional<Rect> window_frame(WindowHandle window) override;
    std::vector<Monitor> monitors() override;

    std::optional<Point> pointer_position() override;

  private:
    struct Connection;
    Connection* connection();

    std::string display_;
    std::unique_ptr<Connection> conn_;
    std::chrono::steady_clock::time_point retry_after_{};
};

}  // namespace nimbara
