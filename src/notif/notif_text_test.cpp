#include "notif/notif_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/text.hpp"

namespace nimbara {
namespace {

TEST(NotifText, BodyMarkupIsStrippedAndEntitiesDecoded) {
    struct Case {
        const char* body;
        const char* shown;
    } cases[] = {
        {"<b>bold</b> <i>it</i> <u>under</u>", "bold it under"},
        {"<B>Loud</B>", "Loud"},
        {"see <a href=\"https://x.test/?a=1&amp;b=>2\">here</a>", "see here"},
        {"pic <img src='a.png' alt='A > B'/> after", "pic  after"},
        {"a < b and c > d", "a < b and c > d"},
        {"<script>x</script><br/>", "<script>x</script><br/>"},  // not ours to strip
        {"<bad", "<bad"},
        {"Tom &amp; Jerry &lt;3 &quot;hi&quot; &apos;yo&apos; &gt;",
         "Tom & Jerry <3 \"hi\" 'yo' >"},
        {"&#65;&#x42;&#X43; &#233;", "ABC \xC3\xA9"},
        {"&nbsp; &#0; &#xD800; &#x110000; &amp &#x; &",
         "&nbsp; &#0; &#xD800; &#x110000; &amp &#x; &"},
        {"&lt;b&gt;kept&lt;/b&gt;", "<b>kept</b>"},  // decoded text is never read as markup
        // An unclosed tag is text; a later one still counts, also after quotes that never close.
        {"<b <b>x", "x"},
        {"<b \"<b>\" x", "<b \"\" x"},
        {"<i '>' <u>z", "z"},
        {"<b \"never closed <i>it</i>", "<b \"never closed it"},
        {"<bold>", "<bold>"},
        {"&#x00010FFFF; &#x000010FFFF;", "\xF4\x8F\xBF\xBF &#x000010FFFF;"},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_body_markup(c.body), c.shown) << c.body;
}

// Bodies shaped so that a scan restarted at every "<" or "&" would run for minutes: each must come
// out right in one pass.
TEST(NotifText, HostileBodiesAreReadInOnePass) {
    auto times = [](std::string_view piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    struct Case {
        std::string body;
        std::string shown;
    } cases[] = {
        {times("<b ", 200'000), times("<b ", 200'000)},
        {times("<a href=\"", 100'000), times("<a href=\"", 100'000)},
        {times("<img alt='", 100'000), times("<img alt='", 100'000)},
        {times("<b ", 200'000) + ">end", "end"},
        {times("<i \"", 100'001) + "<u", times("<i \"", 100'001) + "<u"},
        {times("<i \"", 100'000) + "<u>end", "end"},  // the quotes pair up: one tag
        {times("&", 600'000), times("&", 600'000)},
        {times("&#x", 200'000), times("&#x", 200'000)},
        {times("&amp", 150'000) + ";", times("&amp", 149'999) + "&"},
    };
    for (const Case& c : cases) {
        std::string shown = strip_body_markup(c.body);
        EXPECT_EQ(shown.size(), c.shown.size()) << c.body.substr(0, 12);
        EXPECT_TRUE(shown == c.shown) << c.body.substr(0, 12);
    }
}

TEST(NotifText, LinesDropBlanksAndJoinTheRest) {
    struct Case {
        const char* summary;
        const char* body;
        const char* title;
        const char* text;
    } cases[] = {
        {"Word", "  \nA phrase", "Word", "A phrase"},
        {"Title", "one line", "Title", "one line"},
        {"Title", "", "Title", ""},
        {"", "", "", ""},
        {"   ", "first\nsecond\n\nthird", "first", "second \xC2\xB7 third"},
        {"Hi", "a\n\t\nb\n", "Hi", "a \xC2\xB7 b"},
        {" padded ", " kept as is ", "padded", " kept as is "},
        // The island shows the title on one line: the summary's first line, the rest dropped.
        {"line one\nline two", "", "line one", ""},
        {"\n \n  second line  \r\nthird", "body", "second line", "body"},
        {"  \n\t", "from the body\nmore", "from the body", "more"},
        {"\xE2\x80\x83", "only\xC2\xA0", "only\xC2\xA0", ""},  // Unicode spaces count as blank
    };
    for (const Case& c : cases) {
        NotifLines lines = notification_lines(c.summary, c.body);
        EXPECT_EQ(lines.title, c.title) << c.summary << "|" << c.body;
        EXPECT_EQ(lines.text, c.text) << c.summary << "|" << c.body;
    }
}

TEST(NotifText, HugeNotificationsAreCutByCharacters) {
    std::string e_acute;
    for (int i = 0; i < 5000; ++i) e_acute += "\xC3\xA9";
    NotifLines lines = notification_lines(e_acute, std::string(3000, 'x') + "\n" + e_acute);
    EXPECT_EQ(lines.title.size(), kMaxLineChars * 2);  // two bytes a character
    EXPECT_EQ(lines.text.substr(0, 3000), std::string(3000, 'x'));
    EXPECT_EQ(lines.text.size(), 3000 + 4 + (kMaxLineChars - 3003) * 2);  // " · " is 4 bytes

    std::string many_lines;
    for (int i = 0; i < 20000; ++i) many_lines += "line\n";
    EXPECT_EQ(decode_utf8(notification_lines("t", many_lines).text).size(), kMaxLineChars);

    EXPECT_EQ(notification_app(e_acute, "").value().size(), kMaxAppChars * 2);
}

// Only the body's head is read, whatever follows it: the cost of a body stays that of its head.
TEST(NotifText, NotifyLinesReadOnlyTheBodysHead) {
    const std::string filler(kMaxBodyBytes, '\n');
    struct Case {
        const char* name;
        std::string body;
        const char* text;
    } cases[] = {
        {"markup within the head", "<b>one</b>\n<i>two</i>", "one \xC2\xB7 two"},
        {"text past the head", "one\n" + filler + "two", "one"},
        {"a tag running past the head ends the text", "one\n<b title='" + filler + "'>two", "one"},
    };
    for (const Case& c : cases) {
        NotifLines lines = notify_lines("Title", c.body);
        EXPECT_EQ(lines.title, "Title") << c.name;
        EXPECT_EQ(lines.text, c.text) << c.name;
    }
}

TEST(NotifText, AppFallsBackToTheDesktopEntry) {
    EXPECT_EQ(notification_app("Mail", "org.gnome.Evolution"), "Mail");
    EXPECT_EQ(notification_app("", "org.gnome.Evolution"), "org.gnome.Evolution");
    EXPECT_EQ(notification_app("", ""), std::nullopt);
}

}  // namespace
}  // namespace nimbara
