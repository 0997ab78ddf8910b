/*
 * Checks that contract_json lists exactly as many commands and events as the tables hold, then
 * spot-checks the JSON of several commands and of the first event.
 */
#include "core/contract_json.hpp"

#include <gtest/gtest.h>

#include "core/command_table.hpp"
#include "core/event_table.hpp"

namespace nimbara {
namespace {

TEST(ContractJson, ListsEveryCommandAndEventWithTheirKinds) {
    json tables = contract_json();
    ASSERT_EQ(tables["commands"].size(), command_table().size());
    ASSERT_EQ(tables["events"].size(), event_table().size());

    // Linear search by name; a name not in the list gives back a null json.
    auto command = [&](std::string_view name) {
        for (const json& c : tables["commands"])
            if (c["name"] == name) return c;
        return json();
    };
    EXPECT_EQ(command("set_window_size"),
              json::parse(R"({"name":"set_window_size","module":"core","answer":"result","args":[
                  {"key":"w","type":"number"},{"key":"h","type":"number"},
                  {"key":"align","type":"string"}]})"));
    EXPECT_EQ(command("fetch_quotes")["args"][0]["type"], "string[]");
    EXPECT_EQ(command("fetch_quotes")["answer"], "deferred");
    EXPECT_EQ(command("media_seek")["args"][0]["type"], "int");
    EXPECT_EQ(command("media_seek")["answer"], "acknowledged");
    EXPECT_EQ(command("ai_chat")["args"][5]["type"], "msg[]");
    EXPECT_EQ(command("ai_chat")["answer"], "stream");
    EXPECT_EQ(command("autostart_set")["args"][0]["type"], "boolean");
    EXPECT_EQ(command("quit_app")["args"], json::array());

    // The first table entry is expected to be the stats sample, which is one of the newest-wins
    // events.
    EXPECT_EQ(tables["events"][0], json::parse(R"({"name":"sys://stats","newestWins":true})"));
}

}  // namespace
}  // namespace nimbara
