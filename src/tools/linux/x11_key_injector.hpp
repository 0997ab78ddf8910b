#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "tools/key_sender.hpp"

namespace nimbara {

// The X keysym a key code stands for on a US keyboard; 0 for none.
std::uint32_t keysym_for(key_input::KeyCode key);

// Key injection through XTest on a connection of its own, opened by the sending thread. Keys are
// looked up in the server's current keyboard map; a keysym the map lacks is bound for the one send
// to a keycode without symbols and unbound after kRebindHold. Every X error stays on this
// connection and is dropped.
class X11KeyInjector final : public KeyInjector {
  public:
    static constexpr std::chrono::milliseconds kRebindHold{100};

    // An empty name means $DISPLAY.
    explicit X11KeyInjector(const std::string& display = "");
    ~X11KeyInjector() override;
    X11KeyInjector(const X11KeyInjector&) = delete;
    X11KeyInjector& operator=(const X11KeyInjector&) = delete;

    // Connected and the server offers XTest.
    bool usable() const;

    void activate(WindowHandle window) override;
    void inject(const std::vector<key_input::KeyEvent>& events) override;

  private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

}  // namespace nimbara
