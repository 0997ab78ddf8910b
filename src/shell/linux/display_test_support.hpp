#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace nimbara {

// Skips the test unless an X display is there, then initialises GTK once.
#define NIMBARA_REQUIRE_DISPLAY()                                                             \
    do {                                                                                      \
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))                              \
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";                        \
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "GTK cannot open the display"; \
    } while (0)

// Runs the GTK main loop until `done` holds or `limit` passes; returns `done()`.
inline bool spin_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Runs the loop for a while, for checks that something does not happen.
inline void spin_for(std::chrono::milliseconds span) {
    spin_until([] { return false; }, span);
}

}  // namespace nimbara
