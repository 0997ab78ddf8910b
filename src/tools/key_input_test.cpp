/*
 * Table tests for parse_key_combo's grammar, checking the codes and the exact error texts shown to
 * the user, plus the event order key_events produces and the bounds of is_media_key.
 */
#include "tools/key_input.hpp"

#include <gtest/gtest.h>

namespace nimbara::key_input {
namespace {

struct ParseCase {
    const char* text;
    std::vector<KeyCode> modifiers;
    KeyCode key;
    const char* error;  // empty when it parses
};

TEST(ParseKeyCombo, Table) {
    const char* kNoKey = "kombinasi belum berisi tombol utama";
    // The cases cover trimming of ASCII and Unicode space, case folding, repeated modifiers, the
    // last main key winning, function-key bounds and leading zeros, and pieces that name nothing.
    const ParseCase cases[] = {
        {"win+shift+s", {91, 16}, 83, ""},
        {" Ctrl + Alt + Delete ", {17, 18}, 46, ""},
        {"ctrl+ctrl+a", {17, 17}, 65, ""},
        {"a+b", {}, 66, ""},
        {"ctrl+F5", {17}, 116, ""},
        {"f024", {}, 135, ""},
        {"F1", {}, 112, ""},
        {"META+\u00a0x\u3000", {91}, 88, ""},  // Unicode spaces trimmed
        {"control+super+7", {17, 91}, 55, ""},
        {"shift+\\", {16}, 220, ""},
        {"ctrl+=", {17}, 187, ""},
        {"`", {}, 192, ""},
        {"alt+PageDown", {18}, 34, ""},
        {"prtsc", {}, 44, ""},
        {"playpause", {}, 179, ""},
        {"ctrl+shift", {}, 0, kNoKey},
        {"", {}, 0, kNoKey},
        {" \t\n ", {}, 0, kNoKey},
        {"ctrl++", {}, 0, kNoKey},  // "+" cannot be named
        {"f0", {}, 0, "tombol tidak dikenal: f0"},
        {"f25", {}, 0, "tombol tidak dikenal: f25"},
        {"f", {}, 70, ""},  // the letter; a function key needs its number
        {"ctrl+Foo", {}, 0, "tombol tidak dikenal: foo"},
        {"ctrl+Ä", {}, 0, "tombol tidak dikenal: ä"},  // one character, but not one byte
        {"x+nope+y", {}, 0, "tombol tidak dikenal: nope"},
    };
    for (const ParseCase& c : cases) {
        auto got = parse_key_combo(c.text);
        // A non-empty expected error marks a failing case; otherwise both the modifier list and
        // the key must match.
        if (*c.error) {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error(), c.error) << c.text;
        } else {
            ASSERT_TRUE(got) << c.text << ": " << got.error();
            EXPECT_EQ(got->modifiers, c.modifiers) << c.text;
            EXPECT_EQ(got->key, c.key) << c.text;
        }
    }
}

TEST(ParseKeyCombo, EveryNamedKeyHasItsCode) {
    // Each name is parsed as a whole text, so it must work alone with no modifier; the list also
    // checks the letter, digit and function ranges at both ends.
    const std::pair<const char*, KeyCode> names[] = {
        {"'", 222},          {",", 188},         {"-", 189},          {".", 190},
        {"/", 191},          {";", 186},         {"[", 219},          {"]", 221},
        {"up", 38},          {"down", 40},       {"left", 37},        {"right", 39},
        {"home", 36},        {"end", 35},        {"pageup", 33},      {"insert", 45},
        {"del", 46},         {"enter", 13},      {"return", 13},      {"esc", 27},
        {"escape", 27},      {"tab", 9},         {"space", 32},       {"backspace", 8},
        {"printscreen", 44}, {"mute", 173},      {"volumedown", 174}, {"volumeup", 175},
        {"next", 176},       {"nexttrack", 176}, {"prev", 177},       {"prevtrack", 177},
        {"stop", 178},       {"a", 65},          {"z", 90},           {"0", 48},
        {"9", 57},           {"f12", 123},       {"f24", 135},
    };
    for (auto [name, code] : names) {
        auto got = parse_key_combo(name);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(got->key, code) << name;
    }
}

TEST(KeyEvents, ModifiersWrapTheKeyInReverseOrder) {
    using E = KeyEvent;
    // For win+shift+s, the modifiers go down in written order and come up in reverse around the
    // key's own press and release.
    EXPECT_EQ(key_events({{91, 16}, 83}),
              (std::vector<E>{
                  {91, true}, {16, true}, {83, true}, {83, false}, {16, false}, {91, false}}));
    // Repeated modifiers are kept, so two ctrl entries give six events.
    EXPECT_EQ(key_events({{17, 17}, 65}).size(), 6u);
    // With no modifiers, only the key's own two events remain.
    EXPECT_EQ(key_events({{}, 179}), (std::vector<E>{{179, true}, {179, false}}));
}

TEST(KeyEvents, MediaKeysAreTheSevenGlobalOnes) {
    // Both neighbours of the 173 to 179 range are checked, so an off-by-one at either end shows.
    EXPECT_FALSE(is_media_key(172));
    for (KeyCode k = 173; k <= 179; ++k) EXPECT_TRUE(is_media_key(k)) << k;
    EXPECT_FALSE(is_media_key(180));
}

}  // namespace
}  // namespace nimbara::key_input
