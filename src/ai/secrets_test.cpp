/*
 * Drives read_secret, store_secret and delete_secret over a FakeCredentialStore that fails reads,
 * writes or removes per service. It checks that names are validated before the store is touched,
 * how failures surface, the fallback to kEarlierSecretService, and when the earlier entry is moved
 * or kept.
 */
#include "ai/secrets.hpp"

#include <gtest/gtest.h>

#include "ai/fake_credential_store.hpp"

namespace nimbara::ai {
namespace {

using Key = FakeCredentialStore::Key;

// Cases that need a store failing on demand; the cases both stores share run in
// linux/keyring_test.cpp over the fake and the real keyring.
TEST(Secrets, InvalidNamesNeverReachTheStore) {
    FakeCredentialStore store;
    // The last name is "ai-" plus 38 'x', 41 bytes, one past the 40-byte limit; the empty name is
    // under the 3-byte minimum.
    for (const std::string& name : std::vector<std::string>{"ai", "AI-openai", "ai_x", "",
                                                            std::string("ai-").append(38, 'x')}) {
        EXPECT_EQ(read_secret(store, name), std::nullopt) << name;
        EXPECT_EQ(store_secret(store, name, "v").error(), "nama rahasia tidak valid");
    }
    // No calls at all shows that validation runs before any read or write of the store.
    EXPECT_EQ(store.calls(), 0);
}

TEST(Secrets, AFailingStoreReadsAsNothingAndReportsItsText) {
    FakeCredentialStore store;
    store.write(kSecretService, "ai-openai", "sk");
    store.fail_reads(std::string(kSecretService));
    store.fail_reads(std::string(kEarlierSecretService));
    store.fail_writes(std::string(kSecretService));
    store.fail_removes(std::string(kSecretService));
    // With both services failing reads, read_secret gives nothing rather than an error; the write
    // and delete below return the fake's own failure texts.
    EXPECT_EQ(read_secret(store, "ai-openai"), std::nullopt);
    EXPECT_EQ(store_secret(store, "ai-openai", "sk2").error(), "write refused");
    EXPECT_EQ(delete_secret(store, "ai-openai").error(), "delete refused");
}

TEST(Secrets, AFailedReadOfTheCurrentEntryFallsBackToTheEarlierOne) {
    FakeCredentialStore store;
    store.write(kEarlierSecretService, "ai-gemini", "old");
    store.fail_reads(std::string(kSecretService));
    EXPECT_EQ(read_secret(store, "ai-gemini"), "old");
    // The failed current read counts as absent, so the earlier value is read, written under
    // kSecretService and removed from the earlier service.
    EXPECT_EQ(store.entries(), (std::map<Key, std::string>{{{"Nimbara", "ai-gemini"}, "old"}}));
}

TEST(Secrets, AFailedCopyKeepsTheEarlierEntry) {
    FakeCredentialStore store;
    store.write(kEarlierSecretService, "ai-openai", "old");
    store.fail_writes(std::string(kSecretService));
    EXPECT_EQ(read_secret(store, "ai-openai"), "old");
    // Read twice: with the copy refused, the earlier entry must survive each read and keep
    // supplying the value.
    EXPECT_EQ(read_secret(store, "ai-openai"), "old");
    EXPECT_EQ(store.entries(), (std::map<Key, std::string>{{{"ZedeZuviv", "ai-openai"}, "old"}}));
}

TEST(Secrets, DeleteIgnoresAFailingEarlierService) {
    FakeCredentialStore store;
    store.write(kSecretService, "ai-openai", "sk");
    store.fail_removes(std::string(kEarlierSecretService));
    // The result of removing the earlier entry is ignored; only the removal under kSecretService
    // decides the status.
    EXPECT_TRUE(delete_secret(store, "ai-openai").ok());
    EXPECT_TRUE(store.entries().empty());
}

}  // namespace
}  // namespace nimbara::ai
