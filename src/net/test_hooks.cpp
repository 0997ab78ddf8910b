/*
 * Parses and checks the test-only routing variables. from_environment splits
 * NIMBARA_TEST_CONNECT_TO on commas, keeps each entry that loopback_connect_entry accepts, records
 * a note for each refused one, and takes NIMBARA_TEST_CA_FILE only if an entry was kept.
 * loopback_connect_entry splits an entry into colon fields with next_field. test_hooks_notice
 * names the set variables and counts refusals by rebuilding the route.
 */
#include "net/test_hooks.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace nimbara {
namespace {

// Allows up to five digits with no leading zero, so "0" and "08443" are refused and stoul cannot
// overflow; 99999 then fails the 65535 bound.
bool is_port(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.front() == '0' ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoul(std::string(text)) <= 65535;
}

// Four decimal parts of 0..255, the first 127.
bool is_loopback_ipv4(std::string_view text) {
    int parts = 0;
    while (true) {
        std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        int value = std::stoi(std::string(part));
        // A leading zero is refused, so spellings such as "0177" fail; only the first part must be
        // 127.
        if (value > 255 || (part.size() > 1 && part.front() == '0')) return false;
        if (parts == 0 && value != 127) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // Three parts, as in "127.0.0", fail here; extra non-numeric parts have already failed above.
    return parts == 4;
}

bool is_loopback_host(std::string_view host) {
    return host == "localhost" || host == "[::1]" || is_loopback_ipv4(host);
}

// Splits off the next field up to ':' (a bracketed IPv6 address keeps its colons).
bool next_field(std::string_view& rest, std::string_view& field) {
    std::size_t end = 0;
    if (rest.starts_with('[')) {
        end = rest.find(']');
        if (end == std::string_view::npos) return false;
        ++end;
        // The closing bracket stays in the field and must be followed by ':' or the end of the
        // entry.
        if (end < rest.size() && rest[end] != ':') return false;
    } else {
        end = rest.find(':');
        if (end == std::string_view::npos) end = rest.size();
    }
    field = rest.substr(0, end);
    // The separator is consumed; at the end rest becomes empty, so a missing field reads as empty.
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
    return true;
}

}  // namespace

bool loopback_connect_entry(std::string_view entry) {
    std::string_view host, port, target, target_port;
    if (!next_field(entry, host) || !next_field(entry, port) || !next_field(entry, target))
        return false;
    target_port = entry;
    // target is lower-cased so "LocalHost" passes.
    return !host.empty() && is_port(port) && is_loopback_host(lower_ascii(target)) &&
           is_port(target_port);
}

ClientTestRoute ClientTestRoute::from_environment(const ProxySettings::Env& env) {
    ClientTestRoute route;
    if (auto map = env("NIMBARA_TEST_CONNECT_TO")) {
        std::string_view rest = *map;
        while (!rest.empty()) {
            auto comma = rest.find(',');
            auto entry = trim(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (entry.empty()) continue;
            if (loopback_connect_entry(entry)) {
                route.connect_to.emplace_back(entry);
            } else {
                route.notes.push_back("test hooks: NIMBARA_TEST_CONNECT_TO entry \"" +
                                      std::string(first_scalars(entry, 80)) +
                                      "\" ignored; only HOST:PORT:127.0.0.1:PORT (or [::1], "
                                      "localhost) is taken");
            }
        }
    }
    // Checked after the whole list, so the CA file depends on at least one kept entry; otherwise a
    // note is recorded instead.
    if (auto ca = env("NIMBARA_TEST_CA_FILE"); ca && !trim(*ca).empty()) {
        if (route.connect_to.empty())
            route.notes.push_back(
                "test hooks: NIMBARA_TEST_CA_FILE ignored; it is trusted only together with a "
                "NIMBARA_TEST_CONNECT_TO entry");
        else
            route.ca_file = std::string(trim(*ca));
    }
    return route;
}

std::string test_hooks_notice(const ProxySettings::Env& env) {
    std::string set;
    for (std::string_view name : kTestVariables) {
        auto value = env(std::string(name).c_str());
        if (!value || trim(*value).empty()) continue;
        set.append(set.empty() ? "" : ", ").append(name);
    }
    if (set.empty()) return {};
    std::string line =
        "nimbara: test hooks are on (" + set + "): requests may be answered by local test servers";
    // Each refused entry and a refused CA file add one note each.
    std::size_t refused = ClientTestRoute::from_environment(env).notes.size();
    if (refused > 0)
        line += "; " + std::to_string(refused) + " of their values ignored (see the debug log)";
    return line;
}

}  // namespace nimbara
