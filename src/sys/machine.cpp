/*
 * Samples processor, memory, network and power state from files under the given proc and sys
 * roots, turning processor and network counters into deltas since the previous refresh. The
 * constructor stores the first processor times and interface counters as a baseline, and each
 * refresh replaces both.
 */
#include "sys/machine.hpp"

namespace nimbara {

MachineReader::MachineReader(std::filesystem::path proc_root, std::filesystem::path sys_root)
    : proc_root_(std::move(proc_root)), sys_root_(std::move(sys_root)) {
    cpu_ = read_cpu_times(proc_root_);
    interfaces_ = list_interfaces();
}

std::map<std::string, NetCounters> MachineReader::list_interfaces() const {
    std::map<std::string, NetCounters> out;
    if (auto all = read_net_dev(proc_root_)) {
        for (auto& n : counted_interfaces(std::move(*all), sys_root_)) out.emplace(n.name, n);
    }
    return out;
}

MachineReader::Sample MachineReader::refresh() {
    Sample s;
    if (auto now = read_cpu_times(proc_root_)) {
        // A first successful read has no baseline and leaves cpu at 0; a failed read keeps the old
        // baseline.
        if (cpu_) s.cpu = cpu_percent(*cpu_, *now);
        cpu_ = now;
    }
    s.memory = read_memory(proc_root_);

    auto current = list_interfaces();
    // Example: received going from 1000 to 1500 adds 500, while 1500 to 200 adds nothing.
    for (const auto& [name, n] : current) {
        auto before = interfaces_.find(name);
        if (before == interfaces_.end()) continue;  // new interfaces start counting next time
        // A counter that went down (the interface was reset) adds nothing.
        if (n.received > before->second.received)
            s.received += n.received - before->second.received;
        if (n.sent > before->second.sent) s.sent += n.sent - before->second.sent;
    }
    // Interfaces gone now also leave the baseline.
    interfaces_ = std::move(current);

    s.power = read_power(sys_root_);
    return s;
}

}  // namespace nimbara
