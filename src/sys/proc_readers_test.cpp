/*
 * Checks the proc and sys readers against a checked-in laptop fixture and small temporary trees,
 * then checks how MachineReader turns two readings into increases. Table tests walk the edge cases
 * of cpu_percent and read_power, and each case prints its label on failure. The net_dev helper
 * writes /proc/net/dev text in the kernel's layout so network counters can be changed between
 * refreshes.
 */
#include "sys/proc_readers.hpp"

#include <gtest/gtest.h>

#include "sys/machine.hpp"
#include "sys/test_tree.hpp"

namespace nimbara {
namespace {

// The fixture holds both a proc and a sys tree, and every reader in the first test reads from it.
const std::filesystem::path kLaptop = std::filesystem::path(NIMBARA_SYS_TESTDATA) / "laptop";

// Builds two header lines containing '|', which read_net_dev skips, then one row per interface.
// received is the first column and sent the ninth; the other columns are filler.
std::string net_dev(const std::vector<NetCounters>& rows) {
    std::string text =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
        "drop fifo colls "
        "carrier compressed\n";
    for (const auto& r : rows)
        text += r.name + ": " + std::to_string(r.received) + " 1 0 0 0 0 0 0 " +
                std::to_string(r.sent) + " 1 0 0 0 0 0 0\n";
    return text;
}

TEST(ProcReaders, ReadTheLaptopFixture) {
    auto cpu = read_cpu_times(kLaptop / "proc");
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->busy, 4705u + 356 + 584 + 0 + 15 + 0);  // user nice system irq softirq steal
    EXPECT_EQ(cpu->idle, 3699u + 23);                      // idle and I/O wait

    auto mem = read_memory(kLaptop / "proc");
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->total, 16261944ull * 1024);
    EXPECT_EQ(mem->available, 9807072ull * 1024);

    auto all = read_net_dev(kLaptop / "proc");
    ASSERT_TRUE(all);
    // The six rows include loopback and an interface that is down, which counted_interfaces later
    // removes.
    ASSERT_EQ(all->size(), 6u);
    // A counter wide enough to touch the colon still parses.
    EXPECT_EQ((*all)[1].name, "wlp2s0");
    EXPECT_EQ((*all)[1].received, 12345678901ull);
    EXPECT_EQ((*all)[1].sent, 98765432ull);

    // Loopback and the interface that is down never count; the bridge, the container link and the
    // tunnel repeat traffic of the wireless card.
    auto counted = counted_interfaces(*all, kLaptop / "sys");
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].name, "wlp2s0");

    // Two batteries weigh by their size: (80 × 60 + 20 × 20) / 80 = 65; the mouse does not count.
    PowerStatus power = read_power(kLaptop / "sys");
    EXPECT_TRUE(power.has_battery);
    EXPECT_EQ(power.battery, 65);
    EXPECT_TRUE(power.charging);
}

TEST(ProcReaders, MissingOrMalformedFilesGiveNothing) {
    TempTree t;
    EXPECT_FALSE(read_cpu_times(t.root()));
    EXPECT_FALSE(read_memory(t.root()));
    EXPECT_FALSE(read_net_dev(t.root()));
    // A stat without a cpu line and a meminfo without MemTotal both give nullopt, even though the
    // files exist.
    t.write_all({{"stat", "intr 1 2 3\n"}, {"meminfo", "MemFree: 10 kB\n"}});
    EXPECT_FALSE(read_cpu_times(t.root()));
    EXPECT_FALSE(read_memory(t.root()));
}

TEST(ProcReaders, MemoryWithoutAnEstimateFallsBackToFreeAndCaches) {
    TempTree t;
    t.write("meminfo", "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n");
    auto mem = read_memory(t.root());
    ASSERT_TRUE(mem);
    // 100 + 50 + 250 kB free, buffers and cached make 400 kB.
    EXPECT_EQ(mem->available, 400u * 1024);
}

TEST(ProcReaders, CpuPercentBetweenSamples) {
    struct Case {
        const char* what;
        CpuTimes before, after;
        float percent;
    };
    // "I/O wait stepped back" has busy +100 and idle saturating to 0, so 100%; "busy stepped back"
    // has busy 0 and idle +100, so 0%.
    const Case cases[] = {
        {"half busy", {100, 100}, {150, 150}, 50.0f},
        {"all idle", {100, 100}, {100, 300}, 0.0f},
        {"all busy", {100, 100}, {400, 100}, 100.0f},
        {"no time passed", {100, 100}, {100, 100}, 0.0f},
        {"I/O wait stepped back", {100, 500}, {200, 400}, 100.0f},
        {"busy stepped back", {500, 100}, {400, 200}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(cpu_percent(c.before, c.after), c.percent) << c.what;
}

TEST(ProcReaders, VirtualInterfacesCountOnlyWithoutHardware) {
    // lo goes by name and type 772, and tun0 is down. eth0 has no device entry, so it is virtual,
    // yet it counts because no hardware interface is up.
    TempTree t;
    // Inside a container the only link is the container's end of a virtual pair.
    t.write_all({{"class/net/lo/type", "772\n"},
                 {"class/net/eth0/type", "1\n"},
                 {"class/net/eth0/operstate", "up\n"},
                 {"class/net/tun0/operstate", "down\n"}});
    auto counted = counted_interfaces({{"lo", 1, 1}, {"eth0", 2, 2}, {"tun0", 3, 3}}, t.root());
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].name, "eth0");
}

TEST(ProcReaders, PowerSupplies) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    const std::string ps = "class/power_supply/";
    struct Case {
        const char* what;
        Files files;
        bool make_folder;
        PowerStatus expected;
    };
    // The unknown-charge battery has no capacity, energy or charge files, so has_battery is false
    // and the charge reads 100. The charge-counter battery has no present file and still counts,
    // and "Discharging" with no mains entry means not charging.
    const Case cases[] = {
        {"no power supply folder: unknown", {}, false, {false, 0, false}},
        {"no power supplies at all: a desktop on mains", {}, true, {false, 100, true}},
        {"only a mouse battery",
         {{ps + "hid/type", "Battery\n"},
          {ps + "hid/scope", "Device\n"},
          {ps + "hid/capacity", "30\n"}},
         true,
         {false, 100, true}},
        {"battery of unknown charge, charger unplugged",
         {{ps + "BAT0/type", "Battery\n"},
          {ps + "BAT0/present", "1\n"},
          {ps + "BAT0/status", "Unknown\n"},
          {ps + "AC/type", "Mains\n"},
          {ps + "AC/online", "0\n"}},
         true,
         {false, 100, false}},
        {"charge counters instead of a percentage, no mains entry",
         {{ps + "BAT0/type", "Battery\n"},
          {ps + "BAT0/charge_full", "4000000\n"},
          {ps + "BAT0/charge_now", "2000000\n"},
          {ps + "BAT0/status", "Discharging\n"}},
         true,
         {true, 50, false}},
        {"full battery, no mains entry: plugged in",
         {{ps + "BAT0/type", "Battery\n"},
          {ps + "BAT0/capacity", "100\n"},
          {ps + "BAT0/status", "Full\n"}},
         true,
         {true, 100, true}},
        {"firmware reporting above 100",
         {{ps + "BAT0/type", "Battery\n"},
          {ps + "BAT0/capacity", "104\n"},
          {ps + "ucsi/type", "USB\n"},
          {ps + "ucsi/online", "1\n"}},
         true,
         {true, 100, true}},
        {"empty battery slot",
         {{ps + "BAT1/type", "Battery\n"},
          {ps + "BAT1/present", "0\n"},
          {ps + "BAT1/capacity", "0\n"},
          {ps + "AC/type", "Mains\n"},
          {ps + "AC/online", "1\n"}},
         true,
         {false, 100, true}},
    };
    for (const auto& c : cases) {
        TempTree t;
        // Without the folder the directory iterator fails, which gives the all-default status of
        // the first case.
        if (c.make_folder) t.mkdir(ps);
        t.write_all(c.files);
        PowerStatus got = read_power(t.root());
        EXPECT_EQ(got.has_battery, c.expected.has_battery) << c.what;
        EXPECT_EQ(got.battery, c.expected.battery) << c.what;
        EXPECT_EQ(got.charging, c.expected.charging) << c.what;
    }
}

TEST(MachineReader, IncreasesSinceThePreviousRefresh) {
    TempTree t;
    // Each interface is marked up and given a device entry, so all of them count as hardware.
    auto wire = [&](std::vector<NetCounters> rows) {
        t.write("proc/net/dev", net_dev(rows));
        for (const auto& r : rows) {
            t.write("sys/class/net/" + r.name + "/operstate", "up\n");
            t.write("sys/class/net/" + r.name + "/device", "");
        }
    };
    t.write("proc/stat", "cpu  100 0 0 100 0 0 0 0 0 0\n");
    t.write("proc/meminfo", "MemTotal: 8 kB\nMemAvailable: 2 kB\n");
    wire({{"eth0", 10'000, 5'000}, {"wlan0", 1'000'000, 1'000'000}});
    // The readings written before construction are what the first refresh below is compared
    // against.
    MachineReader reader(t.root() / "proc", t.root() / "sys");

    t.write("proc/stat", "cpu  175 0 0 125 0 0 0 0 0 0\n");
    // eth0 grows; wlan0 was reset (counters went down) and counts 0; usb0 is new and counts 0.
    wire({{"eth0", 12'000, 5'500}, {"wlan0", 10, 10}, {"usb0", 7'000, 7'000}});
    MachineReader::Sample s = reader.refresh();
    // busy 100→175 grows by 75 and idle 100→125 grows by 25, so 75%.
    EXPECT_FLOAT_EQ(s.cpu, 75.0f);
    ASSERT_TRUE(s.memory);
    // MemTotal 8 kB minus MemAvailable 2 kB is 6 kB.
    EXPECT_EQ(s.memory->total - s.memory->available, 6u * 1024);
    // eth0 adds 12000−10000 = 2000 received and 5500−5000 = 500 sent; the reset wlan0 and the new
    // usb0 add 0.
    EXPECT_EQ(s.received, 2'000u);
    EXPECT_EQ(s.sent, 500u);

    // From the counters of the previous refresh on; eth0 disappeared and drops out of the sums.
    wire({{"wlan0", 110, 60}, {"usb0", 7'300, 7'000}});
    s = reader.refresh();
    // wlan0 adds 110−10 = 100 and usb0 adds 7300−7000 = 300 received; sent is 60−10 = 50 plus 0.
    EXPECT_EQ(s.received, 400u);
    EXPECT_EQ(s.sent, 50u);
}

}  // namespace
}  // namespace nimbara
