// One suite over the in-memory store and the real Secret Service (GNOME Keyring on a private
// session bus started here, unlocked, in a temporary home).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "ai/fake_credential_store.hpp"
#include "ai/linux/libsecret_store.hpp"
#include "ai/secrets.hpp"

// Passed to posix_spawnp so children get this process's environment, including the variables SetUp
// has already changed.
extern char** environ;

namespace nimbara::ai {
namespace {

namespace fs = std::filesystem;

// Starts a program with its standard input and output on pipes; -1 for a side not wanted.
pid_t start(std::vector<std::string> argv, int* to_stdin, int* from_stdout) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the child except for the copies that dup2 places on
    // descriptors 0 and 1.
    if (to_stdin && pipe2(in, O_CLOEXEC) != 0) return -1;
    if (from_stdout && pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (to_stdin) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (from_stdout) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    // The char pointers point into argv's strings, which live until this function returns, after
    // the spawn has taken its copies.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only its own ends; closing the child's ends lets EOF arrive in each
    // direction once the other side closes.
    if (to_stdin) {
        close(in[0]);
        *to_stdin = in[1];
    }
    if (from_stdout) {
        close(out[1]);
        *from_stdout = out[0];
    }
    return pid;
}

// Runs a program to its end: its exit status and what it printed.
std::pair<int, std::string> run(std::vector<std::string> argv, const std::string& input = {}) {
    int in = -1, out = -1;
    pid_t pid = start(std::move(argv), &in, &out);
    if (pid < 0) return {-1, {}};
    if (!input.empty()) (void)!write(in, input.data(), input.size());
    // Closing stdin after the optional input gives the child EOF, so programs that read until end
    // of input can finish.
    close(in);
    std::string text;
    char buf[4096];
    // Reads until EOF, which comes once the child and any process that inherited its stdout have
    // closed it.
    for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) text.append(buf, n);
    close(out);
    int status = 0;
    // Reaps the child after its output is drained, so its status is known and no zombie is left.
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

class KeyringEnvironment : public ::testing::Environment {
  public:
    static inline bool ready = false;

    void SetUp() override {
        // Without both daemons, ready stays false and every keyring case skips instead of failing.
        if (!fs::exists("/usr/bin/dbus-daemon") || !fs::exists("/usr/bin/gnome-keyring-daemon"))
            return;
        char pattern[] = "/tmp/nimbara-keyring-XXXXXX";
        if (!mkdtemp(pattern)) return;
        // The temporary home also takes the runtime, data, config and cache directories, so a real
        // user keyring is never touched.
        home_ = pattern;
        // Everything the daemons and libsecret look at lives here, and the bus address is set
        // before anything in this process talks to a bus.
        fs::create_directories(home_ / "run");
        // A runtime directory is expected to be private to its owner, hence mode 0700.
        chmod((home_ / "run").c_str(), 0700);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);

        int out = -1;
        // --print-address=1 writes the bus address to fd 1, which is the pipe here; only its first
        // line is read.
        bus_ = start({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, nullptr, &out);
        if (bus_ < 0) return;
        std::string address;
        char c;
        while (read(out, &c, 1) == 1 && c != '\n') address.push_back(c);
        close(out);
        // Set before the keyring daemon starts, so the daemon and later libsecret calls use this
        // private bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

        int in = -1;
        keyring_ =
            start({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, &in,
                  nullptr);
        if (keyring_ < 0) return;
        (void)!write(in, "test-password", 13);
        close(in);
        // Polls the bus up to 200 times at 50 ms, about 10 s, until the secrets name has an owner;
        // ready stays false if it never does.
        for (int i = 0; i < 200 && !ready; ++i) {
            auto [code, reply] =
                run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                     "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
            ready = code == 0 && reply.find("boolean true") != std::string::npos;
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void TearDown() override {
        // The keyring goes first because it is a client of the bus; each process is reaped after
        // SIGTERM.
        for (pid_t pid : {keyring_, bus_}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!home_.empty()) fs::remove_all(home_);
    }

  private:
    fs::path home_;
    pid_t bus_ = -1;
    pid_t keyring_ = -1;
};

// gtest takes ownership of the environment and runs SetUp before any test and TearDown after all
// of them.
[[maybe_unused]] auto* const keyring_environment =
    ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

enum class Backend { Fake, Keyring };

class KeyStore : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Fake) {
            store_ = std::make_unique<FakeCredentialStore>();
            return;
        }
        // The keyring backend skips cleanly when SetUp could not bring it up.
        if (!KeyringEnvironment::ready) GTEST_SKIP() << "no GNOME Keyring to test against";
        store_ = std::make_unique<LibsecretStore>();
        // Every test starts from an empty keyring.
        for (auto service : {kSecretService, kEarlierSecretService})
            run({"secret-tool", "clear", "service", std::string(service)});
    }

    bool keyring() const { return GetParam() == Backend::Keyring; }
    CredentialStore& store() { return *store_; }
    // Reads one service directly and bypasses read_secret's moving of entries; a failed read is
    // reported as no value.
    std::optional<std::string> current(const std::string& name) {
        auto r = store().read(kSecretService, name);
        return r.ok() ? r.value() : std::nullopt;
    }
    std::optional<std::string> earlier(const std::string& name) {
        auto r = store().read(kEarlierSecretService, name);
        return r.ok() ? r.value() : std::nullopt;
    }

    std::unique_ptr<CredentialStore> store_;
};

TEST_P(KeyStore, NamesFollowTheRule) {
    EXPECT_FALSE(read_secret(store(), "ai-x"));
    ASSERT_TRUE(store_secret(store(), "ai-x", "v").ok());
    EXPECT_EQ(read_secret(store(), "ai-x"), "v");
    // "ai-" plus 37 characters makes 40, which is accepted; one more character is refused with the
    // name error.
    std::string forty = std::string("ai-").append(37, 'k');
    EXPECT_TRUE(store_secret(store(), forty, "v").ok());
    EXPECT_EQ(read_secret(store(), forty), "v");
    EXPECT_EQ(store_secret(store(), forty + "k", "v").error(), "nama rahasia tidak valid");
    // Matching is exact on bytes: the accented name does not also answer to its plain-ASCII
    // spelling.
    std::string accented = "ai-caf\xC3\xA9";  // 8 bytes
    ASSERT_TRUE(store_secret(store(), accented, "kopi").ok());
    EXPECT_EQ(read_secret(store(), accented), "kopi");
    EXPECT_EQ(read_secret(store(), "ai-cafe"), std::nullopt);
}

TEST_P(KeyStore, ValuesAreTrimmedAndLimited) {
    struct Case {
        std::string given;
        std::optional<std::string> stored;  // nothing: refused
    } cases[] = {
        {"  sk-1\n", "sk-1"},
        {"\xC2\xA0sk-2\xE3\x80\x80", "sk-2"},
        {"\xEF\xBB\xBFsk-3", "\xEF\xBB\xBFsk-3"},
        {" \t ", ""},
        {std::string(1280, 'a'), std::string(1280, 'a')},
        {std::string(1281, 'a'), std::nullopt},
        {std::string("  ").append(1280, 'b').append("  "), std::string(1280, 'b')},
    };
    // Each four-byte character takes two UTF-16 units, four bytes. 640 of them make 2560 bytes and
    // fit the limit; 641 make 2564 and are refused.
    std::string e640, e641;
    for (int i = 0; i < 640; ++i) e640 += "\xF0\x9F\x94\x91";
    e641 = e640 + "\xF0\x9F\x94\x91";
    for (auto& [given, stored] :
         {std::pair{e640, std::optional(e640)}, std::pair{e641, std::optional<std::string>()}})
        EXPECT_EQ(store_secret(store(), "ai-emoji", given).ok(), stored.has_value());
    // The refused 641-character write left the earlier 640-character value in place.
    EXPECT_EQ(read_secret(store(), "ai-emoji"), e640);

    for (const auto& c : cases) {
        // Each case starts with no entry, so a refused value shows up as no value rather than as
        // the previous case's value.
        ASSERT_TRUE(delete_secret(store(), "ai-openai").ok());
        Status s = store_secret(store(), "ai-openai", c.given);
        if (!c.stored) {
            EXPECT_EQ(s.error(), "secret is longer than 2560 bytes as UTF-16");
            EXPECT_EQ(read_secret(store(), "ai-openai"), std::nullopt);
            continue;
        }
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(read_secret(store(), "ai-openai"), c.stored) << c.given.size();
    }
}

TEST_P(KeyStore, EarlierEntriesMoveOnFirstRead) {
    ASSERT_TRUE(store().write(kEarlierSecretService, "ai-openai", "old").ok());
    // The read finds the entry under the earlier service, copies it to the current one and removes
    // the earlier entry.
    EXPECT_EQ(read_secret(store(), "ai-openai"), "old");
    EXPECT_EQ(current("ai-openai"), "old");
    EXPECT_EQ(earlier("ai-openai"), std::nullopt);
    if (keyring()) {
        auto [code, listing] = run({"secret-tool", "search", "--all", "username", "ai-openai"});
        // On the keyring the moved item also gets this label, and the listing must not contain the
        // other two texts.
        EXPECT_NE(listing.find("label = ai-openai.Nimbara"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("ZedeZuviv"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("xdg:schema"), std::string::npos) << listing;
    }

    // A current value that is not UTF-8 is replaced by the earlier one.
    ASSERT_TRUE(store().write(kSecretService, "ai-gemini", "\xFF\xFE").ok());
    ASSERT_TRUE(store().write(kEarlierSecretService, "ai-gemini", "good").ok());
    EXPECT_EQ(read_secret(store(), "ai-gemini"), "good");
    EXPECT_EQ(current("ai-gemini"), "good");
    EXPECT_EQ(earlier("ai-gemini"), std::nullopt);

    // A copy the store refuses leaves the earlier entry where it is; the value still serves.
    std::string too_long(1281, 'z');
    ASSERT_TRUE(store().write(kEarlierSecretService, "ai-custom", too_long).ok());
    EXPECT_EQ(read_secret(store(), "ai-custom"), too_long);
    EXPECT_EQ(earlier("ai-custom"), too_long);
    EXPECT_EQ(current("ai-custom"), std::nullopt);
}

TEST_P(KeyStore, DeleteRemovesBothServices) {
    // Deleting a name that was never stored succeeds.
    EXPECT_TRUE(delete_secret(store(), "ai-nothing").ok());
    ASSERT_TRUE(store_secret(store(), "ai-openai", "sk").ok());
    ASSERT_TRUE(store().write(kEarlierSecretService, "ai-openai", "old").ok());
    ASSERT_TRUE(store_secret(store(), "ai-anthropic", "keep").ok());
    EXPECT_TRUE(delete_secret(store(), "ai-openai").ok());
    EXPECT_EQ(read_secret(store(), "ai-openai"), std::nullopt);
    EXPECT_EQ(earlier("ai-openai"), std::nullopt);
    EXPECT_EQ(read_secret(store(), "ai-anthropic"), "keep");

    // An invalid name still clears an earlier entry of that user name, then fails.
    ASSERT_TRUE(store().write(kEarlierSecretService, "AI-old", "x").ok());
    EXPECT_EQ(delete_secret(store(), "AI-old").error(), "nama rahasia tidak valid");
    EXPECT_EQ(earlier("AI-old"), std::nullopt);
}

TEST_P(KeyStore, ReplacesAnItemSecretToolMade) {
    if (!keyring()) GTEST_SKIP() << "only the keyring has secret-tool's items";
    // An item made outside this code, with the same service and user name attributes, must be
    // readable and then replaced in place, not added beside.
    auto [code, _] = run(
        {"secret-tool", "store", "--label=by hand", "service", "Nimbara", "username", "ai-openai"},
        "typed");
    ASSERT_EQ(code, 0);
    EXPECT_EQ(read_secret(store(), "ai-openai"), "typed");
    ASSERT_TRUE(store_secret(store(), "ai-openai", "new").ok());
    auto [found, listing] = run({"secret-tool", "search", "--all", "service", "Nimbara"});
    std::size_t items = 0;
    // Each item in secret-tool's listing begins with its object path in brackets, so counting "[/"
    // counts items; exactly one must remain.
    for (std::size_t at = 0; (at = listing.find("[/", at)) != std::string::npos; ++at) ++items;
    EXPECT_EQ(items, 1u) << listing;
    auto [lookup, value] =
        run({"secret-tool", "lookup", "service", "Nimbara", "username", "ai-openai"});
    EXPECT_EQ(value, "new");
}

INSTANTIATE_TEST_SUITE_P(Backends, KeyStore, ::testing::Values(Backend::Fake, Backend::Keyring),
                         [](const auto& param_info) {
                             // Names the instantiations Fake and Keyring in test output instead of
                             // numeric indices.
                             return param_info.param == Backend::Fake ? "Fake" : "Keyring";
                         });

}  // namespace
}  // namespace nimbara::ai
