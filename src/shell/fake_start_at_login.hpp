/*
 * An in-memory StartAtLogin. A non-empty query_error fails is_enabled, and a non-empty
 * change_error fails enable and disable and leaves enabled unchanged.
 */
#pragma once

#include <string>

#include "shell/start_at_login.hpp"

namespace nimbara {

class FakeStartAtLogin final : public StartAtLogin {
  public:
    bool enabled = false;
    std::string query_error, change_error;

    Outcome<bool> is_enabled() override {
        // The error is checked first, so it wins whatever enabled holds.
        if (!query_error.empty()) return Outcome<bool>::failure(query_error);
        return enabled;
    }
    Status enable() override { return change(true); }
    Status disable() override { return change(false); }

  private:
    Status change(bool on) {
        if (!change_error.empty()) return Status::failure(change_error);
        enabled = on;
        return {};
    }
};

}  // namespace nimbara
