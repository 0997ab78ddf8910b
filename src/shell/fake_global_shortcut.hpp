#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "shell/global_shortcut.hpp"

namespace nimbara {

// In-memory shortcuts: combinations "held by other applications" refuse registration, and a test
// presses a combination by hand.
class FakeGlobalShortcuts final : public GlobalShortcuts {
  public:
    std::vector<KeyCombo> registered;
    std::set<std::string> held_elsewhere;  // canonical texts
    std::string unregister_error;
    std::vector<std::string> calls;  // "register ctrl+g", "unregister ctrl+g"
    Handler handler;

    void set_handler(Handler h) override { handler = std::move(h); }
    Status register_combo(const KeyCombo& c) override {
        calls.push_back("register " + to_string(c));
        if (held_elsewhere.count(to_string(c)) || is_registered(c))
            return Status::failure("combination already grabbed");
        registered.push_back(c);
        return {};
    }
    Status unregister_combo(const KeyCombo& c) override {
        calls.push_back("unregister " + to_string(c));
        auto it = std::find(registered.begin(), registered.end(), c);
        if (it != registered.end()) registered.erase(it);
        if (!unregister_error.empty()) return Status::failure(unregister_error);
        return {};
    }

    bool is_registered(const KeyCombo& c) const {
        return std::find(registered.begin(), registered.end(), c) != registered.end();
    }
    // Delivers a key event the way the desktop would: only for registered combinations.
    void press(const KeyCombo& c, KeyState state = KeyState::Pressed) const {
        if (handler && is_registered(c)) handler(c, state);
    }
};

}  // namespace nimbara
