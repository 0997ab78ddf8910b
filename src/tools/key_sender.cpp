/*
 * Sends each key combination from a new detached thread. The thread builds its own injector and
 * reads the last window at that point. It refocuses that window and waits when needed, then
 * injects the events under one process-wide lock.
 */
#include "tools/key_sender.hpp"

#include <mutex>

#include "sys/sys_threads.hpp"

namespace nimbara {

void send_key_combo(const key_input::KeyCombo& combo, KeyInjector& injector,
                    WindowHandle last_window, const Sleep& sleep) {
    // Zero means there is no window to return to; media keys act without one.
    if (!key_input::is_media_key(combo.key) && last_window != 0) {
        injector.activate(last_window);
        sleep(kRefocusWait);
    }
    // Held only while injecting: the refocus waits of two presses may overlap, their keys may not.
    static std::mutex injecting;
    std::lock_guard lock(injecting);
    injector.inject(key_input::key_events(combo));
}

ThreadKeySender::ThreadKeySender(KeyInjectorFactory make_injector,
                                 const std::atomic<WindowHandle>& last_window, Sleep sleep)
    : make_injector_(std::move(make_injector)),
      last_window_(last_window),
      sleep_(std::move(sleep)) {}

void ThreadKeySender::send_detached(const key_input::KeyCombo& combo) {
    // The combo and the callables are copied into the thread, but last_window_ is captured by
    // reference and read only when the thread runs. A null injector drops the press silently.
    spawn_detached([combo, make = make_injector_, &last = last_window_, sleep = sleep_] {
        std::unique_ptr<KeyInjector> injector = make();
        if (injector) send_key_combo(combo, *injector, last.load(), sleep);
    });
}

}  // namespace nimbara
