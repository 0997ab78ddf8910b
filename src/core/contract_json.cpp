/*
 * Builds one JSON document from the command and event tables: each command becomes an object with
 * its name, module, answer kind key and its argument key/type pairs, and each event becomes its
 * name and newest-wins flag.
 */
#include "core/contract_json.hpp"

#include <string>

#include "core/command_table.hpp"
#include "core/event_table.hpp"

namespace nimbara {

json contract_json() {
    json commands = json::array();
    for (const CommandSpec& c : command_table()) {
        json args = json::array();
        // Arguments keep the table's order, so a reader can pick an argument by its position.
        for (const ArgSpec& a : c.args)
            args.push_back(
                {{"key", std::string(a.key)}, {"type", std::string(arg_type_key(a.type))}});
        commands.push_back({{"name", std::string(c.name)},
                            {"module", std::string(c.module)},
                            {"answer", std::string(answer_kind_key(c.answer))},
                            {"args", std::move(args)}});
    }
    json events = json::array();
    for (const EventSpec& e : event_table())
        events.push_back({{"name", std::string(e.name)}, {"newestWins", e.newest_wins}});
    return json{{"commands", std::move(commands)}, {"events", std::move(events)}};
}

}  // namespace nimbara
