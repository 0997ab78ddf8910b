/*
 * Checks parse_key_combo's grammar in two ways. Accepted texts go through to_string and must give
 * their canonical form. Rejected texts must give an exact error, including how much of a long
 * input is echoed.
 */
#include "shell/key_combo.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

// Builds long multi-byte inputs for the echo cases.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(KeyComboGrammar, AcceptsTheCombinationsThePageRecords) {
    struct Case {
        std::string text, canonical;
    };
    for (const Case& c : {
             // Each canonical text follows to_string's fixed order (ctrl, alt, shift, super),
             // whatever the input order or alias.
             Case{"ctrl+alt+g", "ctrl+alt+g"},
             Case{"ctrl+shift+1", "ctrl+shift+1"},
             Case{"super+space", "super+space"},
             Case{"alt+f24", "alt+f24"},
             Case{"ctrl+f1", "ctrl+f1"},
             Case{"Control+Alt+G", "ctrl+alt+g"},
             Case{"g+alt+ctrl", "ctrl+alt+g"},
             Case{"win+shift+0", "shift+super+0"},
             Case{"meta+z", "super+z"},
             Case{"f12", "f12"},
             Case{"F1", "f1"},
             Case{"f24", "f24"},
         }) {
        auto r = parse_key_combo(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
        EXPECT_EQ(to_string(r.value()), c.canonical) << c.text;
    }
}

TEST(KeyComboGrammar, RefusesWithAReasonTheUserCanRead) {
    struct Case {
        std::string text, error;
    };
    for (const Case& c : {
             // Spaces around '+' stay inside the part, so "ctrl " is an unknown key. The echo
             // keeps 32 scalars and adds an ellipsis only when it cuts, so 40 copies of 'é' echo
             // 32 whole two-byte characters. For "ctrl++" followed by 50,000 letters the whole
             // text is echoed, so the 6 prefix characters leave room for 26 letters.
             Case{"", "empty combination"},
             Case{"ctrl+alt", "no key besides the modifiers"},
             Case{"shift", "no key besides the modifiers"},
             Case{"ctrl+alt+foo", "unknown key \"foo\""},
             Case{"ctrl+f25", "unknown key \"f25\""},
             Case{"ctrl+f0", "unknown key \"f0\""},
             Case{"ctrl+f01", "unknown key \"f01\""},
             Case{"ctrl+enter", "unknown key \"enter\""},
             Case{"ctrl++g", "empty part in \"ctrl++g\""},
             Case{"ctrl+g+", "empty part in \"ctrl+g+\""},
             Case{"+g", "empty part in \"+g\""},
             Case{"ctrl + g", "unknown key \"ctrl \""},
             Case{"ctrl+g+h", "more than one key: \"g\" and \"h\""},
             Case{"ctrl+control+g", "modifier \"control\" given twice"},
             Case{"g", "\"g\" needs a modifier"},
             Case{"f", "\"f\" needs a modifier"},  // a letter, though F-keys begin with it
             Case{"F", "\"f\" needs a modifier"},
             Case{"space", "\"space\" needs a modifier"},
             Case{"ctrl+é", "unknown key \"é\""},
             // The echo stops at 32 characters, also inside a multi-byte one's neighbours.
             Case{"ctrl+" + std::string(100'000, 'x'),
                  "unknown key \"" + std::string(32, 'x') + "…\""},
             Case{"ctrl+" + std::string(32, 'x'), "unknown key \"" + std::string(32, 'x') + "\""},
             Case{"ctrl+" + repeat("é", 40), "unknown key \"" + repeat("é", 32) + "…\""},
             Case{"ctrl++" + std::string(50'000, 'a'),
                  "empty part in \"ctrl++" + std::string(26, 'a') + "…\""},
         }) {
        auto r = parse_key_combo(c.text);
        // Failure messages show only the first 60 characters so the huge inputs don't flood the
        // output.
        ASSERT_FALSE(r.ok()) << c.text.substr(0, 60);
        EXPECT_EQ(r.error(), c.error) << c.text.substr(0, 60);
    }
}

}  // namespace
}  // namespace nimbara
