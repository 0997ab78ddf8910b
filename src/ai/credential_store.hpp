#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/status.hpp"

namespace nimbara::ai {

// The desktop's store of secrets, one entry per service and user name. Every call is synchronous
// and may be made from any thread.
class CredentialStore {
  public:
    virtual ~CredentialStore() = default;
    // The stored bytes as they are; nothing when no entry matches; a failure with the store's own
    // text when it cannot be asked.
    virtual Outcome<std::optional<std::string>> read(std::string_view service,
                                                     std::string_view user) = 0;
    // Creates or replaces the entry.
    virtual Status write(std::string_view service, std::string_view user,
                         std::string_view value) = 0;
    // Removing an entry that does not exist succeeds.
    virtual Status remove(std::string_view service, std::string_view user) = 0;
};

}  // namespace nimbara::ai
