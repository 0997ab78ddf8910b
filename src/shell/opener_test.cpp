/*
 * Drives the opener commands through a dispatcher harness with a FakeOpener. The fake records each
 * hand-over as text and can be given an error to answer. The tests expect open_url to pass only
 * exact lowercase http/https prefixes, unchanged. They expect open_path to forward any text, and
 * reveal_path to give absolute paths resolved against a temporary current folder, with trailing
 * separators dropped.
 */
#include "shell/opener.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "shell/fake_opener.hpp"
#include "shell/test_support.hpp"

namespace nimbara {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

struct OpenerHarness : CommandHarness {
    FakeOpener opener;
    OpenerHarness() { register_opener_commands(dispatcher, opener); }
};

TEST(OpenUrl, OnlyExactHttpOrHttpsPrefixesReachTheOpener) {
    struct Case {
        std::string url;
        bool passes;
    };
    for (const Case& c :
         {Case{"http://", true}, Case{"https://example.com/a?b=c#d", true},
          Case{"http://x y", true}, Case{"HTTP://x", false}, Case{"Https://x", false},
          Case{" http://x", false}, Case{"mailto:x", false}, Case{"file:///x", false},
          Case{"javascript:alert(1)", false}, Case{"http:/x", false}, Case{"", false}}) {
        // A fresh harness per case, so opened holds only this case's hand-over.
        OpenerHarness h;
        auto r = h.call("open_url", {{"url", c.url}});
        if (c.passes) {
            ASSERT_TRUE(r.ok) << c.url << ": " << r.error;
            EXPECT_TRUE(r.value.is_null());
            EXPECT_EQ(h.opener.opened, Strings{"url " + c.url}) << "handed over unchanged";
        } else {
            EXPECT_EQ(r.error, "hanya http/https") << c.url;
            EXPECT_TRUE(h.opener.opened.empty()) << c.url;
        }
    }
}

TEST(OpenPath, HandsAnyTextOverAndAnswersTheOpenersError) {
    OpenerHarness h;
    for (const char* p : {"", "relative/file.txt", "/no/such/thing", "mailto:x"})
        EXPECT_TRUE(h.call("open_path", {{"path", p}}).ok) << p;
    EXPECT_EQ(h.opener.opened,
              (Strings{"path ", "path relative/file.txt", "path /no/such/thing", "path mailto:x"}));

    // One error on the fake answers both open_path and open_url, word for word.
    h.opener.open_error = "No application is registered";
    EXPECT_EQ(h.call("open_path", {{"path", "/x"}}).error, "No application is registered");
    EXPECT_EQ(h.call("open_url", {{"url", "http://x"}}).error, "No application is registered");
}

TEST(RevealPath, EmptyAndMissingPathsFailAndRelativeOnesResolve) {
    char tmpl[] = "/tmp/nimbara-reveal-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    std::ofstream(dir / "a b.txt") << "x";
    fs::path cwd = fs::current_path();
    // Relative paths below resolve against this folder; the old one is put back at the end.
    fs::current_path(dir);

    OpenerHarness h;
    EXPECT_EQ(h.call("reveal_path", {{"path", ""}}).error, "cannot reveal an empty path");
    EXPECT_EQ(h.call("reveal_path", {{"path", "missing.txt"}}).error,
              "no such file or folder: " + (dir / "missing.txt").string());
    EXPECT_TRUE(h.call("reveal_path", {{"path", "a b.txt"}}).ok);
    // At this point "sub" does not exist yet, so the walk through it fails even though ".." would
    // cancel it.
    EXPECT_FALSE(h.call("reveal_path", {{"path", "sub/../a b.txt"}}).ok)
        << "a missing folder on the way is missing, as the system sees it";
    EXPECT_TRUE(h.call("reveal_path", {{"path", (dir / "a b.txt").string()}}).ok);
    EXPECT_EQ(h.opener.revealed, Strings(2, (dir / "a b.txt").string()));

    // A folder named with trailing separators is the folder itself, never its own parent.
    fs::create_directories(dir / "sub");
    h.opener.revealed.clear();
    for (const char* p : {"sub/", "sub//"}) EXPECT_TRUE(h.call("reveal_path", {{"path", p}}).ok);
    // The root stays "/" rather than being walked up any further.
    EXPECT_TRUE(h.call("reveal_path", {{"path", "/"}}).ok);
    EXPECT_EQ(h.opener.revealed, (Strings{(dir / "sub").string(), (dir / "sub").string(), "/"}));

    fs::current_path(cwd);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace nimbara
