#pragma once

#include <functional>

#include "core/status.hpp"
#include "shell/key_combo.hpp"

namespace nimbara {

enum class KeyState { Pressed, Released };

// System-wide key combinations. Register and unregister run on the event-loop thread; the handler
// is called there for each press and each release of a registered combination (auto-repeat is not
// a press).
class GlobalShortcuts {
  public:
    using Handler = std::function<void(const KeyCombo& combo, KeyState state)>;

    virtual ~GlobalShortcuts() = default;
    virtual void set_handler(Handler handler) = 0;
    // Fails when another application holds the combination or the system refuses it; a failed
    // registration leaves nothing of it behind.
    virtual Status register_combo(const KeyCombo& combo) = 0;
    virtual Status unregister_combo(const KeyCombo& combo) = 0;
};

}  // namespace nimbara
