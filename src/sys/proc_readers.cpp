/*
 * Reads kernel text files under a given proc or sys root and turns them into processor, memory,
 * network and power figures. Local helpers read a whole file, take the trimmed first line of a
 * one-value file and parse it strictly as an unsigned 64-bit number, and the public readers build
 * on them. The proc readers give nullopt when a required file or field is missing, while
 * read_power falls back to a default status. cpu_percent compares two read_cpu_times results, and
 * counted_interfaces filters the list from read_net_dev using the sys tree.
 */
#include "sys/proc_readers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace nimbara {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes untranslated. A file that cannot be opened, or a read that fails,
// gives nullopt; an empty file gives "".
std::optional<std::string> read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

// The first line of a one-value sysfs file, without surrounding blanks.
std::optional<std::string> read_value(const fs::path& file) {
    auto text = read_text(file);
    if (!text) return std::nullopt;
    // With no newline, find returns npos and substr(0, npos) keeps the whole text.
    std::string line = text->substr(0, text->find('\n'));
    auto first = line.find_first_not_of(" \t\r");
    // A line of only blanks gives an empty string, not nullopt, so the file counts as present;
    // parse_u64 then rejects it.
    if (first == std::string::npos) return std::string();
    auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

std::optional<std::uint64_t> parse_u64(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no sign or leading blank, and the end check rejects trailing text: "12 kB"
    // stops after "12" and gives nullopt. A value above 2^64−1 sets result_out_of_range and also
    // gives nullopt.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> read_u64(const fs::path& file) {
    auto v = read_value(file);
    return v ? parse_u64(*v) : std::nullopt;
}

// A counter that went down, such as 500 then 400, gives 0 instead of wrapping to a huge unsigned
// value.
std::uint64_t increase(std::uint64_t before, std::uint64_t after) {
    return after > before ? after - before : 0;
}

}  // namespace

std::optional<CpuTimes> read_cpu_times(const fs::path& proc_root) {
    auto text = read_text(proc_root / "stat");
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    std::string label;
    // Only the first, aggregate line is read; it must be labelled exactly "cpu".
    if (!(in >> label) || label != "cpu") return std::nullopt;
    // user nice system idle iowait irq softirq steal; guest time is already inside user and nice.
    std::uint64_t field[8] = {};
    int read = 0;
    // Reading stops once the character after the last number is the line's newline, so fields
    // never come from the next line. Columns an older kernel lacks stay 0 because the array starts
    // zeroed.
    for (; read < 8 && in.peek() != '\n' && (in >> field[read]); ++read) {
    }
    // At least user, nice, system and idle are needed; with exactly four fields, iowait and the
    // rest add 0.
    if (read < 4) return std::nullopt;
    CpuTimes t;
    t.idle = field[3] + field[4];
    t.busy = field[0] + field[1] + field[2] + field[5] + field[6] + field[7];
    return t;
}

float cpu_percent(const CpuTimes& before, const CpuTimes& after) {
    // Waiting-for-I/O time can step backwards on some kernels, so each part saturates on its own.
    double busy = static_cast<double>(increase(before.busy, after.busy));
    double idle = static_cast<double>(increase(before.idle, after.idle));
    // No elapsed time gives 0 instead of dividing by zero.
    if (busy + idle <= 0) return 0.0f;
    return static_cast<float>(std::clamp(busy * 100.0 / (busy + idle), 0.0, 100.0));
}

std::optional<MemoryInfo> read_memory(const fs::path& proc_root) {
    auto text = read_text(proc_root / "meminfo");
    if (!text) return std::nullopt;
    std::optional<std::uint64_t> total, available, free, buffers, cached;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        // Lines whose second field is not a number are skipped; the kB unit after it is ignored.
        if (!(fields >> key >> kib)) continue;
        std::uint64_t bytes = kib * 1024;
        if (key == "MemTotal:")
            total = bytes;
        else if (key == "MemAvailable:")
            available = bytes;
        else if (key == "MemFree:")
            free = bytes;
        else if (key == "Buffers:")
            buffers = bytes;
        else if (key == "Cached:")
            cached = bytes;
    }
    // Without MemTotal the result is nullopt, even if other keys were found.
    if (!total) return std::nullopt;
    // Kernels before 3.14 do not estimate the available memory; free plus caches comes close.
    if (!available) available = free.value_or(0) + buffers.value_or(0) + cached.value_or(0);
    // Capping at total lets callers subtract available from total without underflow.
    return MemoryInfo{*total, std::min(*available, *total)};
}

std::optional<std::vector<NetCounters>> read_net_dev(const fs::path& proc_root) {
    auto text = read_text(proc_root / "net" / "dev");
    if (!text) return std::nullopt;
    std::vector<NetCounters> out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        // "  eth0: rx_bytes packets errs drop fifo frame compressed multicast tx_bytes ..."; large
        // counters may touch the colon, and the two header lines have a '|' instead.
        auto colon = line.find(':');
        // The two header lines contain '|' and are skipped along with any line without a colon.
        if (colon == std::string::npos || line.find('|') != std::string::npos) continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        // Fields are parsed after the colon, so a counter glued to it, as in "wlp2s0:12345678901",
        // still reads.
        std::istringstream fields(line.substr(colon + 1));
        std::uint64_t v[9] = {};
        int read = 0;
        for (; read < 9 && (fields >> v[read]); ++read) {
        }
        // The ninth number, index 8, is transmitted bytes, after eight receive columns. Rows with
        // fewer numbers or an empty name are dropped.
        if (read < 9 || name.empty()) continue;
        out.push_back({name, v[0], v[8]});
    }
    // A readable file with no rows gives an empty list, not nullopt.
    return out;
}

std::vector<NetCounters> counted_interfaces(std::vector<NetCounters> all,
                                            const fs::path& sys_root) {
    constexpr std::uint64_t kLoopbackType = 772;  // ARPHRD_LOOPBACK
    std::vector<NetCounters> hardware, virtual_links;
    for (auto& n : all) {
        fs::path dir = sys_root / "class" / "net" / n.name;
        // A missing type file gives nullopt, which never equals 772, so only the name check can
        // catch such an interface.
        if (n.name == "lo" || read_u64(dir / "type") == kLoopbackType) continue;
        auto state = read_value(dir / "operstate");
        // An unreadable state or any other state, such as "unknown", keeps the interface.
        if (state && (*state == "down" || *state == "notpresent" || *state == "lowerlayerdown"))
            continue;
        std::error_code ec;
        // An error from exists counts as no device, so the interface is treated as a virtual link.
        bool has_device = fs::exists(dir / "device", ec);
        (has_device ? hardware : virtual_links).push_back(std::move(n));
    }
    // Kernel order is kept within each group.
    return hardware.empty() ? virtual_links : hardware;
}

PowerStatus read_power(const fs::path& sys_root) {
    fs::path folder = sys_root / "class" / "power_supply";
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // An unreadable folder returns the default status: no battery, charge 0, not charging.
    if (ec) return {};

    std::vector<fs::path> supplies;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return {};
        supplies.push_back(it->path());
    }
    // Sorting makes the choice of the first battery's status fixed, BAT0 before BAT1.
    std::sort(supplies.begin(), supplies.end());

    bool any_mains_supply = false, mains_online = false;
    bool any_battery = false;
    double percent_sum = 0, weighted_sum = 0, weight_sum = 0;
    int percents = 0;
    bool all_weighted = true;
    std::optional<std::string> battery_status;

    for (const auto& dir : supplies) {
        std::string type = read_value(dir / "type").value_or("");
        // A missing scope file gives nullopt, which is not "Device", so the supply is kept.
        if (read_value(dir / "scope") == "Device") continue;  // a mouse's or a headset's battery
        if (type == "Battery") {
            // Only an explicit 0 skips a battery; a missing present file lets it count.
            if (read_u64(dir / "present") == 0u) continue;
            any_battery = true;
            if (!battery_status) battery_status = read_value(dir / "status");
            std::optional<double> pct;
            if (auto c = read_u64(dir / "capacity")) pct = static_cast<double>(*c);
            std::optional<std::uint64_t> full = read_u64(dir / "energy_full");
            std::optional<std::uint64_t> now = read_u64(dir / "energy_now");
            // If either energy file is missing, both values come from the charge files. Example:
            // charge_full 4000000 and charge_now 2000000 give 50%.
            if (!full || !now) {
                full = read_u64(dir / "charge_full");
                now = read_u64(dir / "charge_now");
            }
            if (!pct && full && now && *full > 0)
                pct = static_cast<double>(*now) * 100.0 / static_cast<double>(*full);
            // Such a battery still sets any_battery, so its status can decide charging while
            // has_battery stays false.
            if (!pct) continue;  // present, but its charge is unknown
            percent_sum += *pct;
            ++percents;
            if (full && *full > 0) {
                weighted_sum += *pct * static_cast<double>(*full);
                weight_sum += static_cast<double>(*full);
            } else {
                // A single battery without a full value makes every battery weigh the same in the
                // plain average.
                all_weighted = false;
            }
        } else if (type == "Mains" || type.starts_with("USB")) {
            any_mains_supply = true;
            // A missing online file counts as offline.
            if (read_u64(dir / "online") == 1u) mains_online = true;
        }
    }

    PowerStatus s;
    s.has_battery = percents > 0;
    if (s.has_battery) {
        // Two batteries of different sizes: the larger one weighs more.
        double pct =
            all_weighted && weight_sum > 0 ? weighted_sum / weight_sum : percent_sum / percents;
        // Example: 50% with full 3 and 100% with full 1 weigh to 62.5, which lround makes 63; a
        // reading of 104 clamps to 100.
        s.battery = static_cast<std::uint8_t>(std::clamp(std::lround(pct), 0L, 100L));
    } else {
        s.battery = 100;
    }
    if (any_mains_supply) {
        s.charging = mains_online;
    } else if (any_battery) {
        // Some machines list only the battery; its state tells whether a charger is plugged in.
        s.charging = battery_status == "Charging" || battery_status == "Full" ||
                     battery_status == "Not charging";
    } else {
        // With no mains supply and no battery at all, the machine is taken to be on mains.
        s.charging = true;
    }
    return s;
}

}  // namespace nimbara
