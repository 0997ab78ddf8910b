#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "sys/proc_readers.hpp"

namespace nimbara {

// The machine's side of the statistics: processor, memory, network and power. It remembers the
// previous processor sample and each counted interface's byte counters between refreshes.
class MachineReader {
  public:
    struct Sample {
        float cpu = 0;                     // percent since the previous refresh
        std::optional<MemoryInfo> memory;  // none when unreadable
        std::uint64_t received = 0;        // bytes received since the previous refresh
        std::uint64_t sent = 0;
        PowerStatus power;
    };

    // Takes the first processor sample and interface listing at once, so the first refresh already
    // covers a real interval.
    explicit MachineReader(std::filesystem::path proc_root = "/proc",
                           std::filesystem::path sys_root = "/sys");

    Sample refresh();

  private:
    std::map<std::string, NetCounters> list_interfaces() const;

    std::filesystem::path proc_root_;
    std::filesystem::path sys_root_;
    std::optional<CpuTimes> cpu_;
    std::map<std::string, NetCounters> interfaces_;
};

}  // namespace nimbara
