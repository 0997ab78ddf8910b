#pragma once

#include "core/status.hpp"

namespace nimbara {

// Whether the program starts when the user signs in.
class StartAtLogin {
  public:
    virtual ~StartAtLogin() = default;
    virtual Outcome<bool> is_enabled() = 0;
    // Creates or rewrites the entry.
    virtual Status enable() = 0;
    // Removes the entry; no entry is not an error.
    virtual Status disable() = 0;
};

}  // namespace nimbara
