#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "sys/desktop.hpp"
#include "tools/deck.hpp"
#include "tools/key_input.hpp"

namespace nimbara {

// The window system as the sending thread sees it, opened on that thread. Failures are silent: a
// window may have closed, the display may be gone.
class KeyInjector {
  public:
    virtual ~KeyInjector() = default;
    // Asks for the window to come to the front and take the keyboard; the outcome is not known.
    virtual void activate(WindowHandle window) = 0;
    // Sends the events as one uninterrupted sequence, or none of them.
    virtual void inject(const std::vector<key_input::KeyEvent>& events) = 0;
};

using KeyInjectorFactory = std::function<std::unique_ptr<KeyInjector>()>;
using Sleep = std::function<void(std::chrono::milliseconds)>;

// How long the window brought back gets to take the keyboard before the keys go out.
inline constexpr std::chrono::milliseconds kRefocusWait{160};

// The sending thread's body: brings back the window that was in front before the island (media
// keys act globally and skip that), then injects the whole combination. Injections from different
// threads never interleave, so two quick presses stay two whole combinations.
void send_key_combo(const key_input::KeyCombo& combo, KeyInjector& injector,
                    WindowHandle last_window, const Sleep& sleep);

// Sends each combination on a detached thread of its own; the previous window is read when the
// thread starts.
class ThreadKeySender final : public KeySender {
  public:
    ThreadKeySender(KeyInjectorFactory make_injector, const std::atomic<WindowHandle>& last_window,
                    Sleep sleep);
    void send_detached(const key_input::KeyCombo& combo) override;

  private:
    KeyInjectorFactory make_injector_;
    const std::atomic<WindowHandle>& last_window_;
    Sleep sleep_;
};

}  // namespace nimbara
