/*
 * Holds the fixed table of every page-callable command as constexpr data. Each entry pairs a name
 * with a span over a static array of argument specs, an answer kind and the registering folder.
 * Commands with the same argument list share one array; kUrl, for example, serves open_url,
 * fetch_text and fetch_picture. A static_assert rejects duplicate names at compile time,
 * find_command searches the table linearly, and three switch functions give the texts for argument
 * types and answer kinds.
 */
#include "core/command_table.hpp"

#include <algorithm>
#include <array>

namespace nimbara {
namespace {

using A = ArgType;
using K = AnswerKind;

// The order within each array is the reading order, which decides the first bad key reported. In
// kWindowSize, for example, w is read before h and h before align.
constexpr ArgSpec kAiChat[] = {{"id", A::String},      {"provider", A::String},
                               {"baseUrl", A::String}, {"model", A::String},
                               {"system", A::String},  {"messages", A::MsgList}};
constexpr ArgSpec kUrl[] = {{"url", A::String}};
constexpr ArgSpec kMuted[] = {{"muted", A::Bool}};
constexpr ArgSpec kDeckRun[] = {{"kind", A::String}, {"value", A::String}};
constexpr ArgSpec kPath[] = {{"path", A::String}};
constexpr ArgSpec kId[] = {{"id", A::String}};
constexpr ArgSpec kPositionMs[] = {{"positionMs", A::SignedInt}};
constexpr ArgSpec kValueNumber[] = {{"value", A::Number}};
constexpr ArgSpec kSecretSet[] = {{"name", A::String}, {"value", A::String}};
constexpr ArgSpec kName[] = {{"name", A::String}};
constexpr ArgSpec kCombo[] = {{"combo", A::String}};
constexpr ArgSpec kVisible[] = {{"visible", A::Bool}};
constexpr ArgSpec kSymbols[] = {{"symbols", A::StringList}};
constexpr ArgSpec kLang[] = {{"lang", A::String}};
constexpr ArgSpec kAction[] = {{"action", A::String}};
constexpr ArgSpec kEnabled[] = {{"enabled", A::Bool}};
constexpr ArgSpec kQuery[] = {{"query", A::String}};
constexpr ArgSpec kApps[] = {{"apps", A::StringList}};
constexpr ArgSpec kChars[] = {{"chars", A::Number}};
constexpr ArgSpec kKeyText[] = {{"key", A::String}, {"text", A::String}};
constexpr ArgSpec kWindowSize[] = {{"w", A::Number}, {"h", A::Number}, {"align", A::String}};

// An empty span: commands using it read no keys, so any record is accepted.
constexpr std::span<const ArgSpec> kNoArgs{};

// Grouped by the folder that registers each command.
constexpr std::array kCommands{
    CommandSpec{"set_window_size", kWindowSize, K::Result, "core"},
    CommandSpec{"set_visible", kVisible, K::Result, "core"},
    CommandSpec{"focus_window", kNoArgs, K::Result, "core"},
    CommandSpec{"quit_app", kNoArgs, K::Result, "core"},

    CommandSpec{"open_url", kUrl, K::Result, "shell"},
    CommandSpec{"open_path", kPath, K::Result, "shell"},
    CommandSpec{"reveal_path", kPath, K::Result, "shell"},
    CommandSpec{"autostart_get", kNoArgs, K::Result, "shell"},
    CommandSpec{"autostart_set", kEnabled, K::Result, "shell"},
    CommandSpec{"set_hotkey", kCombo, K::Result, "shell"},
    CommandSpec{"set_language", kLang, K::Result, "shell"},
    CommandSpec{"storage_check", kChars, K::Deferred, "shell"},
    CommandSpec{"storage_landed", kChars, K::Deferred, "shell"},
    CommandSpec{"storage_held", kNoArgs, K::Result, "shell"},
    CommandSpec{"storage_keep", kKeyText, K::Deferred, "shell"},
    CommandSpec{"storage_reopen", kNoArgs, K::Result, "shell"},

    CommandSpec{"fetch_text", kUrl, K::Deferred, "net"},
    CommandSpec{"fetch_picture", kUrl, K::Deferred, "net"},

    CommandSpec{"fetch_quotes", kSymbols, K::Deferred, "market"},
    CommandSpec{"search_symbols", kQuery, K::Deferred, "market"},

    CommandSpec{"set_volume", kValueNumber, K::Deferred, "sys"},
    CommandSpec{"set_mute", kMuted, K::Deferred, "sys"},
    CommandSpec{"set_probe_apps", kApps, K::Result, "sys"},

    CommandSpec{"deck_run", kDeckRun, K::Result, "tools"},

    CommandSpec{"get_media", kNoArgs, K::Result, "media"},
    CommandSpec{"media_control", kAction, K::Acknowledged, "media"},
    CommandSpec{"media_seek", kPositionMs, K::Acknowledged, "media"},

    CommandSpec{"notif_set_enabled", kEnabled, K::Result, "notif"},

    CommandSpec{"ai_chat", kAiChat, K::Stream, "ai"},
    CommandSpec{"ai_cancel", kId, K::Result, "ai"},
    CommandSpec{"secret_set", kSecretSet, K::Result, "ai"},
    CommandSpec{"secret_has", kName, K::Result, "ai"},
    CommandSpec{"secret_delete", kName, K::Result, "ai"},
};

// Compares every pair once at compile time; 33 entries give 33·32/2 = 528 comparisons.
constexpr bool names_are_unique() {
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        for (std::size_t j = i + 1; j < kCommands.size(); ++j)
            if (kCommands[i].name == kCommands[j].name) return false;
    return true;
}
static_assert(names_are_unique(), "a command name stands twice in the table");

}  // namespace

// A span over the static array, valid for the whole program.
std::span<const CommandSpec> command_table() {
    return kCommands;
}

// The string_view comparison is exact, with no trimming or case folding. The returned pointer
// points into the table, so callers may compare addresses.
const CommandSpec* find_command(std::string_view name) {
    auto it = std::find_if(kCommands.begin(), kCommands.end(),
                           [name](const CommandSpec& c) { return c.name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

std::string_view arg_type_name(ArgType type) {
    switch (type) {
        case ArgType::String:
            return "a string";
        case ArgType::Bool:
            return "a boolean";
        case ArgType::Number:
            return "a number";
        case ArgType::SignedInt:
            return "a signed 64-bit integer";
        case ArgType::StringList:
            return "a list of strings";
        case ArgType::MsgList:
            return "a list of chat messages";
    }
    // Reached only for a value outside the enumerators.
    return "a value";
}

std::string_view arg_type_key(ArgType type) {
    switch (type) {
        case ArgType::String:
            return "string";
        case ArgType::Bool:
            return "boolean";
        case ArgType::Number:
            return "number";
        case ArgType::SignedInt:
            return "int";
        case ArgType::StringList:
            return "string[]";
        case ArgType::MsgList:
            return "msg[]";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

std::string_view answer_kind_key(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Result:
            return "result";
        case AnswerKind::Deferred:
            return "deferred";
        case AnswerKind::Acknowledged:
            return "acknowledged";
        case AnswerKind::Stream:
            return "stream";
    }
    // Reached only for a value outside the enumerators.
    return "unknown";
}

}  // namespace nimbara
