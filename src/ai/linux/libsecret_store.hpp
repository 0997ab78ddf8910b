#pragma once

#include "ai/credential_store.hpp"

namespace nimbara::ai {

// The desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC) through libsecret. Items carry
// the plain attributes "service" and "username" and no schema, the way `secret-tool store` makes
// them, so either one replaces the other's item; the label is "username.service"; values are
// UTF-8 text in the default collection, which must be unlocked.
class LibsecretStore final : public CredentialStore {
  public:
    Outcome<std::optional<std::string>> read(std::string_view service,
                                             std::string_view user) override;
    Status write(std::string_view service, std::string_view user, std::string_view value) override;
    Status remove(std::string_view service, std::string_view user) override;
};

}  // namespace nimbara::ai
