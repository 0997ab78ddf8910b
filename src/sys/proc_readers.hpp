#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Readers of the kernel's text files. Each takes the folder that stands for /proc or /sys, so tests
// run them on small fixture trees.
namespace nimbara {

// Processor time since boot, in clock ticks, summed over all processors.
struct CpuTimes {
    std::uint64_t busy = 0;
    std::uint64_t idle = 0;  // idle and waiting for I/O
};
std::optional<CpuTimes> read_cpu_times(const std::filesystem::path& proc_root);

// Load in percent between two samples, 0 to 100. A counter that went back counts as no time.
float cpu_percent(const CpuTimes& before, const CpuTimes& after);

struct MemoryInfo {
    std::uint64_t total = 0;      // bytes
    std::uint64_t available = 0;  // bytes
};
std::optional<MemoryInfo> read_memory(const std::filesystem::path& proc_root);

struct NetCounters {
    std::string name;
    std::uint64_t received = 0;  // bytes since the interface came up
    std::uint64_t sent = 0;
};
// Every interface the kernel lists, in its order.
std::optional<std::vector<NetCounters>> read_net_dev(const std::filesystem::path& proc_root);

// The interfaces whose traffic counts: never loopback or interfaces that are down. Hardware
// interfaces only, since traffic of bridges, container links and tunnels also crosses a hardware
// interface and would count twice; when no hardware interface is up (a container, a modem link
// without a device), the virtual ones count instead.
std::vector<NetCounters> counted_interfaces(std::vector<NetCounters> all,
                                            const std::filesystem::path& sys_root);

struct PowerStatus {
    bool has_battery = false;  // a battery is present and reports its charge
    std::uint8_t battery = 0;  // percent, 0 to 100
    bool charging = false;     // running on mains power
};
// From /sys/class/power_supply. Peripheral batteries (mice, keyboards) are not the machine's.
// With no battery the charge reads 100; a machine with no power supplies at all runs on mains.
// An unreadable folder gives no battery, charge 0 and no mains power.
PowerStatus read_power(const std::filesystem::path& sys_root);

}  // namespace nimbara
