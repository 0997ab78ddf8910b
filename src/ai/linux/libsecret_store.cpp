/*
 * Reads, writes and deletes one text value in the desktop Secret Service through libsecret's
 * blocking calls. Each method builds its own attribute table with attributes(), makes one call
 * with a null service and no cancellable, and turns any GError into a failure text with
 * take_message, which also frees the error. Values are copied into and out of SecretValue objects,
 * and each one is unreferenced before the method returns.
 */
#include "ai/linux/libsecret_store.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace nimbara::ai {
namespace {

// Lets the unique_ptr release the table with g_hash_table_unref, so the table and the copied
// values it frees go away on every return path.
struct TableDeleter {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Attributes = std::unique_ptr<GHashTable, TableDeleter>;

// Holds copies of both texts, so the table owns what it points at.
Attributes attributes(std::string_view service, std::string_view user) {
    // Keys are string literals and get no destroy function; values are g_strndup copies that
    // g_free releases with the table, and taking the view's size copies exactly its bytes.
    Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
    g_hash_table_insert(table.get(), const_cast<char*>("service"),
                        g_strndup(service.data(), service.size()));
    g_hash_table_insert(table.get(), const_cast<char*>("username"),
                        g_strndup(user.data(), user.size()));
    return table;
}

// libsecret's own words, taken out of the error.
std::string take_message(GError* error, const char* fallback) {
    // The fallback is used when there is no error, no message or an empty message; the text is
    // copied before the error is freed.
    std::string text = error && error->message && *error->message ? error->message : fallback;
    if (error) g_error_free(error);
    return text;
}

}  // namespace

Outcome<std::optional<std::string>> LibsecretStore::read(std::string_view service,
                                                         std::string_view user) {
    GError* error = nullptr;
    auto attrs = attributes(service, user);
    SecretValue* value = secret_service_lookup_sync(nullptr, nullptr, attrs.get(), nullptr, &error);
    // A lookup error is a failure, while a null value with no error means no item matched and
    // gives an empty optional.
    if (error)
        return Outcome<std::optional<std::string>>::failure(
            take_message(error, "the Secret Service could not be read"));
    if (!value) return std::optional<std::string>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The string is built from the reported length and copied before the value is unreferenced.
    std::string out(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    return std::optional<std::string>(std::move(out));
}

Status LibsecretStore::write(std::string_view service, std::string_view user,
                             std::string_view value) {
    GError* error = nullptr;
    auto attrs = attributes(service, user);
    // For example, user "ai-openai" and service "Nimbara" give the label "ai-openai.Nimbara".
    std::string label = std::string(user) + "." + std::string(service);
    SecretValue* secret =
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
    gboolean stored =
        secret_service_store_sync(nullptr, nullptr, attrs.get(), SECRET_COLLECTION_DEFAULT,
                                  label.c_str(), secret, nullptr, &error);
    // Released before the result is checked, so the value goes on both paths.
    secret_value_unref(secret);
    // Either a false result or a set error counts as failure.
    if (!stored || error) return Status::failure(take_message(error, "the secret was not stored"));
    return {};
}

Status LibsecretStore::remove(std::string_view service, std::string_view user) {
    GError* error = nullptr;
    auto attrs = attributes(service, user);
    // False without an error means nothing matched, which is what was asked for.
    secret_service_clear_sync(nullptr, nullptr, attrs.get(), nullptr, &error);
    if (error) return Status::failure(take_message(error, "the secret was not deleted"));
    return {};
}

}  // namespace nimbara::ai
