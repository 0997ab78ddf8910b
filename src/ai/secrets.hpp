#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai/credential_store.hpp"
#include "core/dispatcher.hpp"

namespace nimbara::ai {

inline constexpr std::string_view kSecretService = "Nimbara";
// Where the program kept its keys under its earlier name; read once, then moved.
inline constexpr std::string_view kEarlierSecretService = "ZedeZuviv";
inline constexpr std::string_view kInvalidSecretName = "nama rahasia tidak valid";
inline constexpr std::string_view kSecretTooLong = "secret is longer than 2560 bytes as UTF-16";
inline constexpr std::size_t kMaxSecretUtf16 = 1280;

// 3 to 40 bytes, beginning with "ai-".
bool valid_secret_name(std::string_view name);

// The named secret, or nothing; never fails. An entry left under the earlier service is moved to
// the current one on the way, and the earlier entry is deleted only once the copy is stored.
std::optional<std::string> read_secret(CredentialStore& store, std::string_view name);

// Stores the value without white space at its ends.
Status store_secret(CredentialStore& store, std::string_view name, std::string_view value);

// Deletes the named secret under both services.
Status delete_secret(CredentialStore& store, std::string_view name);

// secret_has, secret_set and secret_delete, synchronous on the calling (main) thread. None of them
// logs anything: the values must not leave the store.
void register_secret_commands(Dispatcher& dispatcher, CredentialStore& store);

}  // namespace nimbara::ai
