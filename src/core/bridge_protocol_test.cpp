/*
 * Drives handle_bridge_message through a Dispatcher whose executor runs posted work inline. Every
 * answer therefore arrives before send returns, which lets send check that each message gets
 * exactly one reply. The tests cover refused messages with their exact error texts, good calls
 * with and without arguments, a 10 MiB argument, the repair of broken UTF-8 and lone surrogate
 * escapes, and the compact text of answers and events.
 */
#include "core/bridge_protocol.hpp"

#include <gtest/gtest.h>

namespace nimbara {
namespace {

constexpr std::string_view kKey = "rX9k?f.Zw1bC#3>qP0aL";

class InlineExecutor final : public Executor {
  public:
    // Runs the work at once on the calling thread.
    void post(std::function<void()> work) override { work(); }
};

// A dispatcher with two registered commands: one echoes its text, one takes no arguments.
struct Bridge {
    InlineExecutor tasks;
    Dispatcher dispatcher{tasks};
    Bridge() {
        // Echoes the combo string as the answer, so tests see exactly what arrived after decoding.
        dispatcher.on_body("set_hotkey",
                           [](const Args& a) { return CommandResult::success(a.str("combo")); });
        dispatcher.on_body("quit_app", [](const Args&) { return CommandResult::success(); });
    }
    CommandResult send(std::string_view text) {
        // The preset failure shows up if no reply ever comes.
        CommandResult out = CommandResult::failure("unanswered");
        int answers = 0;
        handle_bridge_message(dispatcher, kKey, text, Reply([&](CommandResult r) {
                                  ++answers;
                                  out = std::move(r);
                              }));
        EXPECT_EQ(answers, 1) << text.substr(0, 80);
        return out;
    }
};

// Builds a message with the correct key first, e.g. keyed(R"("c":"quit_app")") gives
// {"k":"<key>","c":"quit_app"}.
std::string keyed(std::string_view rest) {
    return std::string(R"({"k":")") + std::string(kKey) + "\"," + std::string(rest) + "}";
}

TEST(BridgeProtocol, BadMessagesAreAnsweredWithOneError) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const std::string unkeyed(kRefusedUnkeyed);
    // The wrong key has the right length, and the other-case key differs only in letter case.
    // Malformed JSON and non-objects are both reported as unkeyed. The trailing-space name shows
    // two spaces in its error because the name is quoted unchanged.
    const Case cases[] = {
        {"wrong key", R"({"k":"00000000000000000000","c":"quit_app","a":{}})", unkeyed},
        {"key in another case", R"({"k":"Rx9k?f.Zw1bC#3>qP0aL","c":"quit_app"})", unkeyed},
        {"missing key", R"({"c":"quit_app","a":{}})", unkeyed},
        {"key not a string", R"({"k":123,"c":"quit_app"})", unkeyed},
        {"malformed JSON", keyed(R"("c":"quit_app","a":{)"), unkeyed},
        {"empty text", "", unkeyed},
        {"not an object", R"("quit_app")", unkeyed},
        {"array", "[1,2]", unkeyed},
        {"no command", keyed(R"("a":{})"), std::string(kRefusedNoCommand)},
        {"command not a string", keyed(R"("c":["quit_app"])"), std::string(kRefusedNoCommand)},
        {"unknown command", keyed(R"("c":"Quit_app")"), "command Quit_app not found"},
        {"trailing space in the name", keyed(R"("c":"quit_app ")"), "command quit_app  not found"},
        {"non-object arguments miss their keys", keyed(R"("c":"set_hotkey","a":["ctrl+k"])"),
         "invalid args `combo` for command `set_hotkey`: command set_hotkey missing required key "
         "combo"},
        {"mistyped argument", keyed(R"("c":"set_hotkey","a":{"combo":7})"),
         "invalid args `combo` for command `set_hotkey`: invalid type: an integer, expected a "
         "string"},
    };
    Bridge bridge;
    for (const auto& c : cases) {
        CommandResult r = bridge.send(c.text);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

TEST(BridgeProtocol, GoodMessagesReachTheirCommand) {
    Bridge bridge;
    EXPECT_EQ(bridge.send(keyed(R"("c":"set_hotkey","a":{"combo":"ctrl+k"})")).value, "ctrl+k");
    EXPECT_TRUE(bridge.send(keyed(R"("c":"quit_app")")).ok) << "arguments may be left out";
    // Commands without arguments never look at them, whatever they are.
    EXPECT_TRUE(bridge.send(keyed(R"("c":"quit_app","a":"anything")")).ok);

    auto call = read_bridge_message(keyed(R"("c":"quit_app","a":[1,{"b":null}])"), kKey);
    ASSERT_TRUE(call.ok());
    EXPECT_EQ(call->command, "quit_app");
    EXPECT_EQ(call->args, json::parse(R"([1,{"b":null}])"));
}

TEST(BridgeProtocol, TenMegabyteArgumentArrivesWhole) {
    std::string big(10 * 1024 * 1024, 'x');
    // The quote must be escaped when dumped and restored on parsing.
    big[5] = '"';  // escaped in the message
    json message{{"k", kKey}, {"c", "set_hotkey"}, {"a", {{"combo", big}}}};
    Bridge bridge;
    CommandResult r = bridge.send(message.dump());
    ASSERT_TRUE(r.ok) << r.error.substr(0, 80);
    EXPECT_EQ(r.value.get_ref<const std::string&>(), big);
}

TEST(BridgeProtocol, BrokenTextArrivesWithReplacementCharacters) {
    struct Case {
        const char* name;
        std::string combo_json;  // as written inside the message
        std::string arrives;
    };
    // A lone Latin-1 byte and a truncated four-byte sequence each become one U+FFFD. Surrogates
    // are replaced one escape at a time, and an intact pair becomes one code point.
    const Case cases[] = {
        {"lone high surrogate (half an emoji)", R"("a\ud83d")", "a\uFFFD"},
        {"lone high surrogate at the end", R"("\uD83D")", "\uFFFD"},
        {"lone low surrogate", R"("\ude00b")", "\uFFFDb"},
        {"pair in the wrong order", R"("\ude00\ud83d")", "\uFFFD\uFFFD"},
        {"high surrogate before another escape", R"("\ud83d\n")", "\uFFFD\n"},
        {"two high surrogates then a low one", R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
        {"a whole pair stays", R"("\ud83d\ude00")", "\U0001F600"},
        {"escaped backslash before u", R"("\\ud83d")", "\\ud83d"},
        {"bytes that are not UTF-8", "\"caf\xE9 \xF0\x9F\x98\"", "caf\uFFFD \uFFFD"},
    };
    Bridge bridge;
    for (const auto& c : cases) {
        CommandResult r =
            bridge.send(keyed(R"("c":"set_hotkey","a":{"combo":)" + c.combo_json + "}"));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.value.get<std::string>(), c.arrives) << c.name;
    }
    // A broken escape outside any surrogate range is still malformed JSON.
    EXPECT_EQ(bridge.send(keyed(R"("c":"set_hotkey","a":{"combo":"\uZZZZ"})")).error,
              kRefusedUnkeyed);
    // Invalid bytes in the key are never mended into a match.
    EXPECT_EQ(
        bridge.send(R"({"k":")" + std::string(kKey.substr(0, 19)) + "\xFF\",\"c\":\"quit_app\"}")
            .error,
        kRefusedUnkeyed);
}

// Insertion order is kept (z before a), and an invalid byte becomes EF BF BD, the UTF-8 form of
// U+FFFD. "</script>" and U+2028 stay unescaped, and a null payload is the text "null".
TEST(BridgeProtocol, AnswersAndEventsAreJsonText) {
    EXPECT_EQ(answer_envelope(CommandResult::success(json{{"z", 1}, {"a", 2}})),
              R"({"ok":true,"v":{"z":1,"a":2}})");
    EXPECT_EQ(answer_envelope(CommandResult::success()), R"({"ok":true,"v":null})");
    EXPECT_EQ(answer_envelope(CommandResult::failure("gagal \xFF")),
              "{\"ok\":false,\"e\":\"gagal \xEF\xBF\xBD\"}");
    EXPECT_EQ(event_payload_text(json{{"text", "</script>\u2028\xFF"}}),
              "{\"text\":\"</script>\u2028\xEF\xBF\xBD\"}");
    EXPECT_EQ(event_payload_text(nullptr), "null");
}

}  // namespace
}  // namespace nimbara
