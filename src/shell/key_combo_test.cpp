#include "shell/key_combo.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

TEST(KeyComboGrammar, AcceptsTheCombinationsThePageRecords) {
    struct Case {
        std::string text, canonical;
    };
    for (const Case& c : {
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
             Case{"space", "\"space\" needs a modifier"},
             Case{"ctrl+é", "unknown key \"é\""},
         }) {
        auto r = parse_key_combo(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace nimbara
