/*
 * Stands in for both the main window and its locator in tests. Each changing call appends its name
 * to calls before any failure check, so a test sees attempts as well as outcomes, while queries
 * return the public fields as the test set them. A nonempty resize_error or move_error makes that
 * call fail and leaves the stored size or position unchanged. Setting gone makes main_window()
 * return null.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/window.hpp"

namespace nimbara {

// An in-memory main window that records what was asked of it.
class FakeMainWindow final : public MainWindow, public WindowLocator {
  public:
    // Starts as an empty monitor list rather than a failure.
    Outcome<std::vector<Monitor>> screens = std::vector<Monitor>{};
    std::optional<Rect> outer;
    std::string resize_error, move_error;
    bool visible = false, on_top = false, focused = false, gone = false;
    std::uint32_t width = 372, height = 70;
    std::int32_t x = 0, y = 0;
    std::vector<std::string> calls;

    MainWindow* main_window() override { return gone ? nullptr : this; }

    Outcome<std::vector<Monitor>> monitors() override { return screens; }
    std::optional<Rect> frame() override { return outer; }
    Status resize(std::uint32_t w, std::uint32_t h) override {
        calls.push_back("resize");
        if (!resize_error.empty()) return Status::failure(resize_error);
        width = w;
        height = h;
        return {};
    }
    Status move(std::int32_t nx, std::int32_t ny) override {
        calls.push_back("move");
        if (!move_error.empty()) return Status::failure(move_error);
        x = nx;
        y = ny;
        return {};
    }
    Outcome<bool> is_visible() override { return visible; }
    Status show() override {
        calls.push_back("show");
        visible = true;
        return {};
    }
    Status hide() override {
        calls.push_back("hide");
        visible = false;
        // Hiding also drops focus, so tests see both change together.
        focused = false;
        return {};
    }
    Status set_always_on_top(bool on) override {
        calls.push_back(on ? "on_top" : "not_on_top");
        on_top = on;
        return {};
    }
    Status focus() override {
        calls.push_back("focus");
        focused = true;
        return {};
    }
};

}  // namespace nimbara
