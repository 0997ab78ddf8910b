/*
 * Tests private_runtime_dir and xdg_base_dir through a map-backed lookup instead of the real
 * environment. Each test runs in a fresh temporary folder. root is made with mode 0700 by mkdtemp
 * and holds root/home and a plain file, root/file, used wherever a path must not be a folder. The
 * folder and all it holds are removed after each test.
 */
#include "shell/user_dirs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace nimbara {
namespace {

namespace fs = std::filesystem;

class UserDirs : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/nimbara-userdirs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);  // mode 0700, like a runtime folder
        root = tmpl;
        fs::create_directories(root / "home");
        std::ofstream(root / "file") << "x";
    }
    void TearDown() override { fs::remove_all(root); }

    // Names missing from the map answer null, just as unset variables do.
    fs::path pick(const std::map<std::string, std::string>& env) const {
        return private_runtime_dir([&env](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
    }
    std::string at(const std::string& relative) const { return (root / relative).string(); }
    // Keeps only the permission bits. A failed stat is reported as a test failure, and the zeroed
    // struct then yields 0.
    static unsigned mode(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    }

    fs::path root;
};

TEST_F(UserDirs, TheRuntimeFolderOnlyWhenItIsAbsoluteOwnAndClosed) {
    fs::create_directories(root / "open");
    // 0755 lets group and others enter, so the runtime check refuses this folder.
    fs::permissions(root / "open", fs::perms(0755));
    struct Case {
        std::optional<std::string> runtime;
        const char* why;
    };
    const Case refused[] = {
        {std::nullopt, "unset"},
        {"", "empty"},
        {"run", "relative: it would name a folder under the current directory"},
        {at("file"), "a file"},
        {at("missing"), "no such folder"},
        {at("open"), "others may enter it"},
    };
    // root itself qualifies: it is absolute, owned by this user and mode 0700.
    EXPECT_EQ(pick({{"XDG_RUNTIME_DIR", root.string()}, {"HOME", at("home")}}), root);
    for (const auto& c : refused) {
        std::map<std::string, std::string> env{{"HOME", at("home")}};
        if (c.runtime) env["XDG_RUNTIME_DIR"] = *c.runtime;
        // XDG_CACHE_HOME is unset, so each refused runtime value falls back to HOME/.cache.
        EXPECT_EQ(pick(env), root / "home" / ".cache") << c.why;
    }
    EXPECT_EQ(mode(root / "home" / ".cache"), 0700u) << "a cache folder made here is private";
}

TEST_F(UserDirs, TheCacheFolderIsMadeWhereTheVariablesSay) {
    // XDG_CACHE_HOME wins when absolute; each missing level is made private.
    fs::path nested = root / "a" / "b" / "cache";
    // root/a and root/a/b did not exist; make_own_dirs creates each level on the way.
    EXPECT_EQ(pick({{"XDG_CACHE_HOME", nested.string()}, {"HOME", at("home")}}), nested);
    EXPECT_EQ(mode(root / "a"), 0700u);
    EXPECT_EQ(mode(nested), 0700u);

    EXPECT_EQ(pick({{"XDG_CACHE_HOME", "rel/cache"}, {"HOME", at("home")}}),
              root / "home" / ".cache");
    // Without HOME the fallback is the relative ".cache", which is refused, so the answer is
    // empty.
    EXPECT_EQ(pick({}), fs::path()) << "no runtime folder and no home";
    // mkdir of root/file fails with EEXIST and is passed over, but root/file/cache then fails with
    // ENOTDIR, so the answer is empty.
    EXPECT_EQ(pick({{"XDG_CACHE_HOME", at("file/cache")}}), fs::path()) << "under a file";
}

// The data and cache folders follow the variable only when it is absolute: a relative one would
// put the data wherever the program happens to be started from.
TEST(XdgBaseDir, ARelativeOrEmptyValueIsIgnored) {
    struct Case {
        std::optional<std::string> value;
        fs::path want;
    };
    const fs::path home = "/home/u";
    // A trailing slash is kept as given. "~/data" counts as relative because nothing expands the
    // tilde.
    const Case cases[] = {
        {"/srv/data", "/srv/data"},
        {"/srv/data/", "/srv/data/"},
        {std::nullopt, "/home/u/.local/share"},
        {"", "/home/u/.local/share"},
        {"data", "/home/u/.local/share"},
        {"./data", "/home/u/.local/share"},
        {"../data", "/home/u/.local/share"},
        {"~/data", "/home/u/.local/share"},
    };
    for (const Case& c : cases) {
        auto env = [&c](const char* name) -> const char* {
            if (std::string(name) != "XDG_DATA_HOME" || !c.value) return nullptr;
            return c.value->c_str();
        };
        EXPECT_EQ(xdg_base_dir(env, "XDG_DATA_HOME", home, ".local/share"), c.want)
            << (c.value ? *c.value : "unset");
    }
    // Every other variable answers "/elsewhere"; the result shows only the named variable is read.
    auto cache = [](const char* name) -> const char* {
        return std::string(name) == "XDG_CACHE_HOME" ? "cache" : "/elsewhere";
    };
    EXPECT_EQ(xdg_base_dir(cache, "XDG_CACHE_HOME", home, ".cache"), "/home/u/.cache");
}

TEST_F(UserDirs, AnotherUsersFolderIsNeverTaken) {
    // Only root can chown a folder to another uid, so the test is skipped for other users.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    fs::create_directories(root / "theirs" / "cache");
    ASSERT_EQ(::chown((root / "theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((root / "theirs" / "cache").c_str(), 65534, 65534), 0);
    fs::permissions(root / "theirs", fs::perms(0700));
    // After `su` both variables may still name the first user's folders.
    EXPECT_EQ(pick({{"XDG_RUNTIME_DIR", at("theirs")}, {"HOME", at("home")}}),
              root / "home" / ".cache");
    // The runtime folder is refused. The cache folder already exists, so mkdir passes with EEXIST,
    // but the owner check fails and the answer is empty.
    EXPECT_EQ(pick({{"XDG_RUNTIME_DIR", at("theirs")}, {"XDG_CACHE_HOME", at("theirs/cache")}}),
              fs::path());
}

}  // namespace
}  // namespace nimbara
