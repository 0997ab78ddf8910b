/*
 * Tests the command table and read_args together. valid_value and wrong_values supply one accepted
 * value and several refused values for each argument type, and full_record builds a complete
 * record for a command from the accepted values. Every command must accept its full record, ignore
 * extra keys, and refuse each missing or mistyped key with an error naming that key and the
 * command. Further tests pin exact error texts, the integer bounds, which bad key is reported
 * first, and the two shapes a chat message may take.
 */
#include "core/args.hpp"

#include <gtest/gtest.h>

#include <set>

namespace nimbara {
namespace {

// One accepted and one refused value per argument type.
json valid_value(ArgType t) {
    // Empty strings count as strings. The message list mixes an object message and a two-element
    // [role, content] pair, so both forms are covered.
    switch (t) {
        case ArgType::String:
            return "";
        case ArgType::Bool:
            return false;
        case ArgType::Number:
            return 1.5;
        case ArgType::SignedInt:
            return -1;
        case ArgType::StringList:
            return json::array({"a", ""});
        case ArgType::MsgList:
            return json::array({{{"role", "user"}, {"content", "hi"}}, {"assistant", "yo"}});
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

// Null is refused for every type, and no type coerces. Bool refuses 0, 1 and "true". Number
// refuses a numeric string. SignedInt refuses a fraction and 18446744073709551615 (2^64−1, above
// the signed 64-bit maximum). The list types refuse a bare value and any list with a wrong
// element.
std::vector<json> wrong_values(ArgType t) {
    switch (t) {
        case ArgType::String:
            return {nullptr, 1, true, json::array({"a"}), json::object()};
        case ArgType::Bool:
            return {nullptr, 0, 1, "true"};
        case ArgType::Number:
            return {nullptr, "372", true};
        case ArgType::SignedInt:
            return {nullptr, 1500.5, "1", 18446744073709551615ull};
        case ArgType::StringList:
            return {nullptr, "a", json::array({"a", 1}), json::array({nullptr})};
        case ArgType::MsgList:
            return {nullptr, json::array({{{"role", "user"}}}),
                    json::array({json::array({"user"})}),
                    json::array({{{"role", 1}, {"content", "x"}}}), "x"};
    }
    return {};
}

// Arguments are written in table order. Commands without arguments get an empty object.
json full_record(const CommandSpec& command) {
    json record = json::object();
    for (const auto& arg : command.args) record[std::string(arg.key)] = valid_value(arg.type);
    return record;
}

// The set catches duplicate names. Comparing addresses checks that find_command returns the table
// entry itself, not some other entry with the same name.
TEST(CommandTable, HoldsTheThirtyThreeNamesOnce) {
    std::set<std::string_view> names;
    for (const auto& c : command_table()) names.insert(c.name);
    EXPECT_EQ(command_table().size(), 33u);
    EXPECT_EQ(names.size(), 33u);
    for (const auto& c : command_table()) EXPECT_EQ(find_command(c.name), &c) << c.name;
}

// Near misses differ by case, surrounding spaces, a prefix, emptiness, or one character added or
// dropped; none may match.
TEST(CommandTable, LookupIsExactAndCaseSensitive) {
    for (const char* name : {"Quit_app", "quit_app ", " quit_app", "QUIT_APP", "quit", "",
                             "set_window_sizes", "notif_set_enabled_", "set_windo_size"})
        EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
}

// For each command, every argument key is removed in turn and then set to each refused value. Each
// failure must name the key in backticks, and a missing key must also name the command.
TEST(ArgumentRules, EveryCommandAcceptsItsRecordAndNamesEachBadKey) {
    for (const auto& command : command_table()) {
        SCOPED_TRACE(std::string(command.name));
        json record = full_record(command);
        EXPECT_TRUE(read_args(command, record).ok());

        // Keys a command does not read are ignored.
        json extra = record;
        // A null under an unknown key must not disturb reading.
        extra["unrelated"] = nullptr;
        EXPECT_TRUE(read_args(command, extra).ok());

        for (const auto& arg : command.args) {
            std::string key(arg.key);
            json missing = record;
            missing.erase(key);
            auto r = read_args(command, missing);
            ASSERT_FALSE(r.ok()) << key;
            EXPECT_NE(r.error().find("`" + key + "`"), std::string::npos) << r.error();
            EXPECT_NE(r.error().find(std::string(command.name)), std::string::npos) << r.error();
            EXPECT_NE(r.error().find("missing required key " + key), std::string::npos);

            for (const json& bad : wrong_values(arg.type)) {
                json mistyped = record;
                mistyped[key] = bad;
                auto m = read_args(command, mistyped);
                ASSERT_FALSE(m.ok()) << key << " = " << bad.dump();
                EXPECT_NE(m.error().find("`" + key + "`"), std::string::npos) << m.error();
            }
        }
    }
}

// Covers the type edges the page's calls hit: a numeric string is refused for a Number, while
// integers are read as Numbers (372 becomes 372.0). Signed integers accept −1 and the signed
// 64-bit maximum 9223372036854775807 but refuse one more than it.
TEST(ArgumentRules, EdgeCasesOfTheCallsThePageMakes) {
    const CommandSpec& size = *find_command("set_window_size");
    auto as_string = read_args(size, {{"w", "372"}, {"h", 70}, {"align", "center"}});
    ASSERT_FALSE(as_string.ok());
    EXPECT_EQ(as_string.error(),
              "invalid args `w` for command `set_window_size`: invalid type: a string, expected a "
              "number");
    auto as_int = read_args(size, {{"w", 372}, {"h", 70.5}, {"align", "center"}});
    ASSERT_TRUE(as_int.ok());
    EXPECT_EQ(as_int->number("w"), 372.0);
    EXPECT_EQ(as_int->number("h"), 70.5);

    const CommandSpec& seek = *find_command("media_seek");
    EXPECT_FALSE(read_args(seek, {{"positionMs", 1500.5}}).ok());
    auto negative = read_args(seek, {{"positionMs", -1}});
    ASSERT_TRUE(negative.ok());
    EXPECT_EQ(negative->integer("positionMs"), -1);
    auto largest = read_args(seek, {{"positionMs", 9223372036854775807ll}});
    ASSERT_TRUE(largest.ok());
    EXPECT_EQ(largest->integer("positionMs"), 9223372036854775807ll);
    EXPECT_FALSE(read_args(seek, {{"positionMs", 9223372036854775808ull}}).ok());

    // The first key is valid, the second missing: the error names the second.
    auto secret = read_args(*find_command("secret_set"), {{"name", "ai-openai"}});
    ASSERT_FALSE(secret.ok());
    EXPECT_EQ(secret.error(),
              "invalid args `value` for command `secret_set`: command secret_set missing required "
              "key value");

    // A command without arguments takes any record, even a non-object.
    EXPECT_TRUE(read_args(*find_command("quit_app"), {{"force", true}}).ok());
    // quit_app reads no keys, so even a null record passes.
    EXPECT_TRUE(read_args(*find_command("quit_app"), nullptr).ok());

    // The first bad key in table order is the one named.
    auto both_bad = read_args(size, {{"w", nullptr}, {"h", "x"}, {"align", 1}});
    ASSERT_FALSE(both_bad.ok());
    EXPECT_NE(both_bad.error().find("`w`"), std::string::npos);
}

// An object message may carry extra keys in any order; the pair form is read as role then content.
TEST(ArgumentRules, ChatMessagesComeAsObjectsOrPairs) {
    const CommandSpec& chat = *find_command("ai_chat");
    json record = full_record(chat);
    record["messages"] = json::array(
        {{{"content", "a"}, {"role", "user"}, {"extra", 1}}, json::array({"assistant", "b"})});
    auto r = read_args(chat, record);
    ASSERT_TRUE(r.ok());
    auto msgs = r->messages("messages");
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].role, "user");
    EXPECT_EQ(msgs[0].content, "a");
    EXPECT_EQ(msgs[1].role, "assistant");
    EXPECT_EQ(msgs[1].content, "b");
}

}  // namespace
}  // namespace nimbara
