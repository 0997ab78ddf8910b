#pragma once

#include <memory>

#include "shell/global_shortcut.hpp"

namespace nimbara {

// Global shortcuts as passive key grabs on the root window of GDK's default display. Construct,
// use and destroy on the GTK main thread (it binds to the display at the first registration);
// events arrive through GDK's event source, so the handler runs on that thread too. Without an X11
// display every registration fails.
class X11GlobalShortcuts final : public GlobalShortcuts {
  public:
    X11GlobalShortcuts();
    ~X11GlobalShortcuts() override;
    X11GlobalShortcuts(const X11GlobalShortcuts&) = delete;
    X11GlobalShortcuts& operator=(const X11GlobalShortcuts&) = delete;

    void set_handler(Handler handler) override;
    Status register_combo(const KeyCombo& combo) override;
    Status unregister_combo(const KeyCombo& combo) override;

    struct Impl;

  private:
    void attach();
    std::unique_ptr<Impl> impl_;
};

}  // namespace nimbara
