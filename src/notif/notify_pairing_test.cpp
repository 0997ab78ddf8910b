/*
 * Exercises NotifyPairing by feeding take() hand-built bus copies and checking which notification
 * ids come out as new. The builders below fill only the BusCopy fields the pairing matches on:
 * calls are addressed to the well-known name, while answers and closings carry a concrete server,
 * by default kServer. Each test builds its own NotifyPairing, so state carries over only between
 * take() calls within one test. That is how pairing across drains, expiry, closing and the caps is
 * checked.
 */
#include "notif/notify_pairing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nimbara {
namespace {

using Kind = BusCopy::Kind;

// The server that owns the name unless a case says otherwise.
const std::string kServer = ":1.1";

// Calls name kNotificationsName rather than a server, so a change of owner with a nonempty
// previous owner drops them, and pairing depends on caller and serial alone.
BusCopy call(const std::string& caller, std::uint32_t serial, std::int64_t at = 0,
             const std::string& title = "s") {
    BusCopy c;
    c.kind = Kind::Notify;
    c.caller = caller;
    c.serial = serial;
    c.server = kNotificationsName;
    c.app_name = "App";
    c.title = title;
    c.at_ms = at;
    return c;
}

// The answer's server, not the call's, becomes the server half of the open id, so passing a second
// server here keeps ids apart per owner.
BusCopy answer(Kind kind, const std::string& caller, std::uint32_t serial, std::uint32_t id,
               std::int64_t at = 0, const std::string& server = kServer) {
    BusCopy c;
    c.kind = kind;
    c.caller = caller;
    c.serial = serial;
    c.server = server;
    c.id = id;
    c.at_ms = at;
    return c;
}

BusCopy closed(std::uint32_t id, const std::string& server = kServer) {
    BusCopy c;
    c.kind = Kind::Closed;
    c.id = id;
    c.server = server;
    return c;
}

// The server field holds the previous owner; an empty string means there was none, which clears
// open ids but leaves pending calls waiting.
BusCopy owner_changed(const std::string& previous) {
    BusCopy c;
    c.kind = Kind::OwnerChanged;
    c.server = previous;
    return c;
}

// Reduces results to their ids in arrival order, so a whole sequence compares in one assertion.
std::vector<std::uint32_t> ids(const std::vector<AcceptedNotify>& got) {
    std::vector<std::uint32_t> out;
    for (const AcceptedNotify& n : got) out.push_back(n.id);
    return out;
}

TEST(NotifyPairing, AnswersPairByCallerAndSerialInAnswerOrder) {
    NotifyPairing p;
    // Both callers use serial 7, so the caller tells the calls apart; :1.6 is answered first and
    // comes out first. Serial 8 matches no pending call and yields nothing.
    std::vector<AcceptedNotify> got =
        p.take({call(":1.5", 7, 0, "five"), call(":1.6", 7, 0, "six"),
                answer(Kind::Reply, ":1.6", 7, 21, 40), answer(Kind::Reply, ":1.5", 7, 20, 50),
                answer(Kind::Reply, ":1.5", 8, 99)},  // answers nothing we saw
               100);
    ASSERT_EQ(ids(got), (std::vector<std::uint32_t>{21, 20}));
    EXPECT_EQ(got[0].call.title, "six");
    EXPECT_EQ(got[0].at_ms, 40);
    EXPECT_EQ(got[1].call.title, "five");
    EXPECT_EQ(p.pending(), 0u);
}

TEST(NotifyPairing, CallAndAnswerMayArriveInDifferentDrains) {
    NotifyPairing p;
    // The call stays pending across drains: at 2500 it is 1500 ms old, well under kUnansweredMs,
    // so the later answer still pairs.
    EXPECT_TRUE(p.take({call(":1.5", 3, 1000)}, 1000).empty());
    EXPECT_EQ(ids(p.take({answer(Kind::Reply, ":1.5", 3, 4)}, 2500)),
              (std::vector<std::uint32_t>{4}));
}

TEST(NotifyPairing, ErrorsAndLateAnswersAreSkipped) {
    NotifyPairing p;
    p.take({call(":1.5", 1, 0), call(":1.5", 2, 0)}, 0);
    // The error removes serial 1 from pending but opens nothing, leaving only serial 2 waiting.
    EXPECT_TRUE(p.take({answer(Kind::Error, ":1.5", 1, 0)}, 1000).empty());
    EXPECT_EQ(p.pending(), 1u);
    // Unanswered for more than 25 s: forgotten, so its answer pairs with nothing.
    p.take({}, NotifyPairing::kUnansweredMs + 1);
    EXPECT_EQ(p.pending(), 0u);
    // Serial 2 was swept at the end of the previous take, being 25001 ms old, so this reply finds
    // no call.
    EXPECT_TRUE(p.take({answer(Kind::Reply, ":1.5", 2, 9)}, 30'000).empty());
}

TEST(NotifyPairing, AReplacementOfAnOpenNotificationIsNotNew) {
    NotifyPairing p;
    EXPECT_EQ(ids(p.take({call(":1.5", 1), answer(Kind::Reply, ":1.5", 1, 4)}, 0)).size(), 1u);
    // Id 4 is still open on kServer, so the answer to another caller is a replacement and not new;
    // once a closing removes 4, the same id counts as new again.
    EXPECT_TRUE(p.take({call(":1.7", 1), answer(Kind::Reply, ":1.7", 1, 4)}, 0).empty());
    EXPECT_TRUE(p.is_open(kServer, 4));
    p.take({closed(4)}, 0);
    EXPECT_FALSE(p.is_open(kServer, 4));
    EXPECT_EQ(ids(p.take({call(":1.7", 2), answer(Kind::Reply, ":1.7", 2, 4)}, 0)),
              (std::vector<std::uint32_t>{4}));
}

// Servers come and go: a daemon restarted (or replaced) numbers its ids from 1 again and never
// closes the ids of its earlier self.
TEST(NotifyPairing, OpenIdsBelongToTheServerThatGaveThem) {
    const std::string a = ":1.1";
    const std::string b = ":1.9";
    struct Case {
        const char* what;
        std::vector<BusCopy> copies;
        std::vector<std::uint32_t> accepted;
    } cases[] = {
        {"a restart between two notifications with the same id",
         {call(":1.5", 1), answer(Kind::Reply, ":1.5", 1, 1, 0, a), owner_changed(a),
          owner_changed(""), call(":1.5", 2), answer(Kind::Reply, ":1.5", 2, 1, 0, b)},
         {1, 1}},
        {"a replacement by a server taking over at once",
         {call(":1.5", 1), answer(Kind::Reply, ":1.5", 1, 1, 0, a), owner_changed(a),
          call(":1.5", 2), answer(Kind::Reply, ":1.5", 2, 1, 0, b)},
         {1, 1}},
        {"another server's id even when the change went unseen",
         {call(":1.5", 1), answer(Kind::Reply, ":1.5", 1, 1, 0, a), call(":1.5", 2),
          answer(Kind::Reply, ":1.5", 2, 1, 0, b)},
         {1, 1}},
        {"a -r replacement on the same server",
         {call(":1.5", 1), answer(Kind::Reply, ":1.5", 1, 4, 0, a), call(":1.6", 1),
          answer(Kind::Reply, ":1.6", 1, 4, 0, a)},
         {4}},
        {"a closing by the old owner does not close the new one's id",
         {owner_changed(""), call(":1.5", 1), answer(Kind::Reply, ":1.5", 1, 2, 0, b), closed(2, a),
          call(":1.5", 2), answer(Kind::Reply, ":1.5", 2, 2, 0, b)},
         {2}},
        {"a reply from the old owner after the change pairs with nothing",
         {call(":1.5", 1), owner_changed(a), answer(Kind::Reply, ":1.5", 1, 3, 0, a),
          call(":1.5", 2), answer(Kind::Reply, ":1.5", 2, 3, 0, b)},
         {3}},
        {"a call waiting for a server the bus starts is answered by it",
         {owner_changed(a), call(":1.5", 1), owner_changed(""),
          answer(Kind::Reply, ":1.5", 1, 1, 0, b)},
         {1}},
    };
    // A fresh pairing per case, all at time 0, so only the order of copies decides. Every case
    // also ends with nothing pending: each call is either answered or dropped by a change from a
    // named owner.
    for (const Case& c : cases) {
        NotifyPairing p;
        EXPECT_EQ(ids(p.take(c.copies, 0)), c.accepted) << c.what;
        EXPECT_EQ(p.pending(), 0u) << c.what;
    }
}

// The server answers calls in the order they came: past the cap the oldest must stay, since it is
// the next answered, and the newest are the ones let go (and counted for the debug log).
TEST(NotifyPairing, PastTheCapTheNewestCallsAreLetGo) {
    NotifyPairing p;
    constexpr std::uint32_t kOver = 10;
    std::vector<BusCopy> flood;
    for (std::uint32_t s = 1; s <= NotifyPairing::kMaxPending + kOver; ++s)
        flood.push_back(call(":1.9", s));
    // The 1034 calls fill pending up to 1024; the last 10 are counted as let go.
    p.take(std::move(flood), 0);
    EXPECT_EQ(p.pending(), NotifyPairing::kMaxPending);
    EXPECT_EQ(p.take_let_go(), kOver);
    // Reading the count resets it to zero.
    EXPECT_EQ(p.take_let_go(), 0u);
    std::vector<BusCopy> answers;
    for (std::uint32_t s = 1; s <= NotifyPairing::kMaxPending + kOver; ++s)
        answers.push_back(answer(Kind::Reply, ":1.9", s, s));
    // Serials 1 to 1024 pair and come out in answer order; the answers for 1025 to 1034 find no
    // call.
    std::vector<std::uint32_t> got = ids(p.take(std::move(answers), 0));
    ASSERT_EQ(got.size(), NotifyPairing::kMaxPending);
    EXPECT_EQ(got.front(), 1u);
    EXPECT_EQ(got.back(), NotifyPairing::kMaxPending);
    EXPECT_EQ(p.pending(), 0u);
}

TEST(NotifyPairing, ABurstOfThreeHundredIsAllPaired) {
    NotifyPairing p;
    std::vector<BusCopy> burst;
    for (std::uint32_t s = 1; s <= 300; ++s) burst.push_back(call(":1.9", s));
    p.take(std::move(burst), 0);
    std::vector<BusCopy> answers;
    for (std::uint32_t s = 1; s <= 300; ++s) answers.push_back(answer(Kind::Reply, ":1.9", s, s));
    // 300 calls stay under kMaxPending, so none is let go and every answer pairs.
    EXPECT_EQ(p.take(std::move(answers), 0).size(), 300u);
    EXPECT_EQ(p.take_let_go(), 0u);
}

TEST(NotifyPairing, TablesStayBounded) {
    NotifyPairing p;

    for (std::uint32_t id = 1; id <= NotifyPairing::kMaxOpen + 5; ++id)
        p.take({call(":2.1", id), answer(Kind::Reply, ":2.1", id, 1000 + id)}, 0);
    // After 1029 openings the open set is held at kMaxOpen by evicting the oldest in opening
    // order, so ids 1001 to 1005 are gone while the newest stays.
    EXPECT_FALSE(p.is_open(kServer, 1001));
    EXPECT_TRUE(p.is_open(kServer, 1000 + NotifyPairing::kMaxOpen + 5));
}

// A server that closes what it shows (expiry, dismissal) leaves a few open at any time: what the
// pairing holds follows those, however many came and went before.
TEST(NotifyPairing, ClosedIdsAreLetGo) {
    NotifyPairing p;
    constexpr std::uint32_t kShownAtOnce = 10;
    std::size_t most = 0;
    // Each step opens one id and closes the one ten back, so about ten stay open. The order list
    // grows by one per step until it exceeds 2 × 11 + 32 = 54, then the sweep cuts it to the open
    // ids, so remembered() never passes 54.
    for (std::uint32_t id = 1; id <= 3 * NotifyPairing::kMaxOpen; ++id) {
        std::vector<BusCopy> copies{call(":1.7", id), answer(Kind::Reply, ":1.7", id, id)};
        if (id > kShownAtOnce) copies.push_back(closed(id - kShownAtOnce));
        ASSERT_EQ(ids(p.take(std::move(copies), 0)), std::vector<std::uint32_t>{id});
        most = std::max(most, p.remembered());
    }
    EXPECT_LE(most, 100u);
    EXPECT_TRUE(p.is_open(kServer, 3 * NotifyPairing::kMaxOpen));
    // This id was closed in the final step.
    EXPECT_FALSE(p.is_open(kServer, 3 * NotifyPairing::kMaxOpen - kShownAtOnce));
}

}  // namespace
}  // namespace nimbara
