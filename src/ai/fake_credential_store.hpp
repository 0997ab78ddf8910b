#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "ai/credential_store.hpp"

namespace nimbara::ai {

// Keeps entries in memory; each operation can be told to fail for one service.
class FakeCredentialStore final : public CredentialStore {
  public:
    using Key = std::pair<std::string, std::string>;  // service, user

    // The failure set is checked before the lookup, so a refused read fails even when an entry
    // exists. A missing entry is a success holding no value.
    Outcome<std::optional<std::string>> read(std::string_view service,
                                             std::string_view user) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (failing_reads_.count(std::string(service)))
            return Outcome<std::optional<std::string>>::failure("read refused");
        auto found = entries_.find(Key(service, user));
        if (found == entries_.end()) return std::optional<std::string>();
        return std::optional<std::string>(found->second);
    }

    Status write(std::string_view service, std::string_view user, std::string_view value) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (failing_writes_.count(std::string(service))) return Status::failure("write refused");
        // operator[] creates or overwrites, so a second write replaces the value.
        entries_[Key(service, user)] = std::string(value);
        return {};
    }

    Status remove(std::string_view service, std::string_view user) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (failing_removes_.count(std::string(service))) return Status::failure("delete refused");
        // erase of an absent key removes nothing, so deleting a missing entry succeeds as the
        // interface requires.
        entries_.erase(Key(service, user));
        return {};
    }

    // Once added, a service is never removed from a failure set, so the failure lasts for the
    // store's lifetime.
    void fail_reads(std::string service) {
        with_lock([&] { failing_reads_.insert(service); });
    }
    void fail_writes(std::string service) {
        with_lock([&] { failing_writes_.insert(service); });
    }
    void fail_removes(std::string service) {
        with_lock([&] { failing_removes_.insert(service); });
    }
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // writing.
    std::map<Key, std::string> entries() const {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    template <typename F>
    void with_lock(F f) {
        std::lock_guard lock(mutex_);
        f();
    }

    // mutable lets the const accessors take the lock.
    mutable std::mutex mutex_;
    std::map<Key, std::string> entries_;
    std::set<std::string> failing_reads_, failing_writes_, failing_removes_;
    int calls_ = 0;
};

}  // namespace nimbara::ai
