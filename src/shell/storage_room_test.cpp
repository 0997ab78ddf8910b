#include "shell/storage_room.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>

#include "test_support.hpp"

namespace nimbara {
namespace {

class FakeProbe final : public StorageProbe {
  public:
    int reserve(std::uint64_t bytes) override {
        asked = bytes;
        return error;
    }
    int error = 0;
    std::uint64_t asked = 0;
};

TEST(StorageRoom, AWriteNeedsItsTextTwiceInUtf16AndTheRoomAroundIt) {
    constexpr std::uint64_t kPages = 256 * 1024;
    struct Case {
        double chars;
        std::uint64_t bytes;
    };
    for (Case c : {Case{0, kPages}, Case{1000, 4000 + kPages}, Case{2.5e6, 10'000'000 + kPages},
                   Case{-5, kPages}, Case{std::numeric_limits<double>::quiet_NaN(), kPages},
                   Case{std::numeric_limits<double>::infinity(), kPages},
                   Case{1e300, 4'000'000'000 + kPages}})
        EXPECT_EQ(bytes_to_write(c.chars), c.bytes) << c.chars;
}

TEST(StorageRoom, EachErrorTellsWhatStoppedTheWrite) {
    struct Case {
        int error;
        std::string_view answer;
    };
    for (Case c : {Case{0, "ok"}, Case{ENOSPC, "full"}, Case{EDQUOT, "full"}, Case{EFBIG, "full"},
                   Case{EROFS, "read-only"}, Case{EACCES, "read-only"}, Case{EPERM, "read-only"},
                   Case{EIO, "failed"}, Case{ENOENT, "failed"}})
        EXPECT_EQ(room_text(room_of(c.error)), c.answer) << c.error;
}

TEST(StorageRoom, TheCommandAsksTheProbeForTheWritesRoom) {
    CommandHarness h;
    FakeProbe probe;
    register_storage_commands(h.dispatcher, probe);
    probe.error = ENOSPC;
    EXPECT_EQ(h.call("storage_check", {{"chars", 1000}}).value, "full");
    EXPECT_EQ(probe.asked, 4000u + 256 * 1024);
    probe.error = 0;
    EXPECT_EQ(h.call("storage_check", {{"chars", 0}}).value, "ok");
    EXPECT_FALSE(h.call("storage_check", {{"chars", "many"}}).ok);
}

}  // namespace
}  // namespace nimbara
