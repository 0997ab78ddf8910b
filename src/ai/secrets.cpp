#include "ai/secrets.hpp"

#include "core/text.hpp"

namespace nimbara::ai {
namespace {

// The form every write takes, so that a moved entry obeys the same limit as a new one.
Status write_value(CredentialStore& store, std::string_view name, std::string_view value) {
    if (utf16_length(value) > kMaxSecretUtf16) return Status::failure(std::string(kSecretTooLong));
    return store.write(kSecretService, name, value);
}

// A value that is not UTF-8 cannot be a key the page gave us: it reads as a failure.
std::optional<std::string> read_text(CredentialStore& store, std::string_view service,
                                     std::string_view name) {
    auto read = store.read(service, name);
    if (!read || !read.value() || !is_valid_utf8(*read.value())) return std::nullopt;
    return *read.value();
}

}  // namespace

bool valid_secret_name(std::string_view name) {
    return name.size() >= 3 && name.size() <= 40 && name.starts_with("ai-");
}

std::optional<std::string> read_secret(CredentialStore& store, std::string_view name) {
    if (!valid_secret_name(name)) return std::nullopt;
    if (auto current = read_text(store, kSecretService, name)) return current;
    auto earlier = read_text(store, kEarlierSecretService, name);
    if (!earlier) return std::nullopt;
    // Deleting the earlier entry before its copy is safe would lose the key.
    if (write_value(store, name, *earlier)) store.remove(kEarlierSecretService, name);
    return earlier;
}

Status store_secret(CredentialStore& store, std::string_view name, std::string_view value) {
    if (!valid_secret_name(name)) return Status::failure(std::string(kInvalidSecretName));
    return write_value(store, name, trim_unicode_space(value));
}

Status delete_secret(CredentialStore& store, std::string_view name) {
    // The earlier entry goes whatever the name, so a key of a name the rule now refuses can still
    // be removed.
    store.remove(kEarlierSecretService, name);
    if (!valid_secret_name(name)) return Status::failure(std::string(kInvalidSecretName));
    return store.remove(kSecretService, name);
}

void register_secret_commands(Dispatcher& dispatcher, CredentialStore& store) {
    auto answer = [](const Status& s) {
        return s ? CommandResult::success() : CommandResult::failure(s.error());
    };
    dispatcher.on_body("secret_has", [&store](const Args& args) {
        return CommandResult::success(read_secret(store, args.str("name")).has_value());
    });
    dispatcher.on_body("secret_set", [&store, answer](const Args& args) {
        return answer(store_secret(store, args.str("name"), args.str("value")));
    });
    dispatcher.on_body("secret_delete", [&store, answer](const Args& args) {
        return answer(delete_secret(store, args.str("name")));
    });
}

}  // namespace nimbara::ai
