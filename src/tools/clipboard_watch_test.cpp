#include "tools/clipboard_watch.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

using namespace std::chrono_literals;

struct Step {
    ClipRead read;
    std::optional<std::string> emitted;
};

std::string bytes(std::size_t n, char c = 'x') {
    return std::string(n, c);
}

TEST(ClipboardHistoryFilter, EmitsOnlyNewPlainTextsOfAllowedSize) {
    const std::string at_start = "on the clipboard at start";
    ClipboardHistoryFilter filter{ClipRead(at_start)};
    const Step steps[] = {
        {at_start, std::nullopt},                  // known at start, never emitted
        {"A", "A"},                                //
        {"A", std::nullopt},                       // same text again
        {std::nullopt, std::nullopt},              // failed read, image, no owner: last text kept
        {"A", std::nullopt},                       // so A after a failed read is still not new
        {" \n\t\u3000 ", std::nullopt},            // blank (Unicode spaces too)
        {"A", std::nullopt},                       //
        {bytes(20'000), std::nullopt},             // too big: skipped, last text kept
        {"A", std::nullopt},                       //
        {"  padded  ", "  padded  "},              // emitted with its spaces
        {bytes(19'999), bytes(19'999)},            // the largest that crosses
        {"B", "B"},                                //
        {"A", "A"},                                // A, B, A: A again
        {std::string("cut\0here", 8), "cut"},      // stops at the first NUL
        {std::string("\0rest", 5), std::nullopt},  // nothing before the NUL: empty
        {"caf\xe9", "caf\xef\xbf\xbd"},            // invalid bytes become U+FFFD
        {"caf\xef\xbf\xbd", std::nullopt},         // which is then the same text
        // 19,998 valid bytes plus one invalid byte grow past the limit once decoded.
        {bytes(19'998) + "\xff", std::nullopt},
    };
    int i = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(filter.next(s.read), s.emitted) << "step " << i;
        ++i;
    }
}

TEST(ClipboardHistoryFilter, AFailedFirstReadStartsFromTheEmptyText) {
    ClipboardHistoryFilter filter{std::nullopt};
    EXPECT_EQ(filter.last_text(), "");
    EXPECT_EQ(filter.next(std::string("x")), "x");
}

TEST(ClipboardReadPacer, ReadsOnceTheOwnerHasSettledThenAtMostOncePerGap) {
    using C = ClipboardReadPacer::Clock;
    ClipboardReadPacer pacer;
    C::time_point t0 = C::now();
    EXPECT_FALSE(pacer.due());
    pacer.changed(t0);
    EXPECT_EQ(pacer.due(), t0 + 500ms) << "a paste right after the copy goes first";
    pacer.read_at(t0 + 500ms);
    EXPECT_FALSE(pacer.due());
    pacer.changed(t0 + 600ms);  // a burst inside the gap: one read at its end
    pacer.changed(t0 + 650ms);
    EXPECT_EQ(pacer.due(), t0 + 1200ms);
    pacer.changed(t0 + 900ms);  // a newer owner settles first
    EXPECT_EQ(pacer.due(), t0 + 1400ms);
    pacer.read_at(t0 + 1400ms);
    pacer.changed(t0 + 5s);  // long after: once it has settled
    EXPECT_EQ(pacer.due(), t0 + 5500ms);
}

TEST(ClipboardReadPacer, AFailedReadIsTriedAgainAfterAGapAtMostThreeTimesPerChange) {
    using C = ClipboardReadPacer::Clock;
    ClipboardReadPacer pacer;
    C::time_point t = C::now();
    pacer.changed(t);
    for (int attempt = 1; attempt <= ClipboardReadPacer::kMaxTries; ++attempt) {
        ASSERT_TRUE(pacer.due()) << "attempt " << attempt;
        t = std::max(t, *pacer.due());
        pacer.read_at(t);
        t += 1s;  // the owner's second of silence
        pacer.failed(t);
        if (attempt < ClipboardReadPacer::kMaxTries) {
            EXPECT_EQ(pacer.due(), t + 700ms) << "one gap after the failure, not after the start";
        }
    }
    EXPECT_FALSE(pacer.due()) << "given up after three reads";

    // A newer owner has its own three reads; a success leaves nothing pending.
    pacer.changed(t + 4s);
    ASSERT_TRUE(pacer.due());
    pacer.read_at(t + 5s);
    pacer.failed(t + 6s);
    pacer.changed(t + 6s);  // replaced while its retry waits
    EXPECT_EQ(pacer.due(), t + 6s + 700ms);
    pacer.read_at(t + 7s);
    pacer.failed(t + 8s);
    pacer.read_at(t + 9s);
    pacer.failed(t + 10s);
    EXPECT_TRUE(pacer.due()) << "the count restarted with the newer owner";
    pacer.read_at(t + 11s);
    EXPECT_FALSE(pacer.due());
}

}  // namespace
}  // namespace nimbara
