#include "core/command_table.hpp"

#include <array>

namespace nimbara {
namespace {

using A = ArgType;
using K = AnswerKind;

constexpr ArgSpec kNone[] = {{"", A::String}};  // never read: commands without arguments use size 0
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
constexpr ArgSpec kWindowSize[] = {{"w", A::Number}, {"h", A::Number}, {"align", A::String}};

constexpr std::span<const ArgSpec> none{kNone, 0};

// Sorted by name length, then as listed; the lookup below jumps on the length.
constexpr std::array<CommandSpec, 27> kCommands{{
    {"ai_chat", kAiChat, K::ChatTask, "ai"},
    {"quit_app", none, K::Body, "core"},
    {"open_url", kUrl, K::Body, "shell"},
    {"set_mute", kMuted, K::Body, "sys"},
    {"deck_run", kDeckRun, K::Body, "tools"},
    {"open_path", kPath, K::Body, "shell"},
    {"get_media", none, K::Body, "media"},
    {"ai_cancel", kId, K::Body, "ai"},
    {"media_seek", kPositionMs, K::Thread, "media"},
    {"set_volume", kValueNumber, K::Body, "sys"},
    {"fetch_text", kUrl, K::Task, "net"},
    {"secret_set", kSecretSet, K::Body, "ai"},
    {"secret_has", kName, K::Body, "ai"},
    {"set_hotkey", kCombo, K::Body, "shell"},
    {"set_visible", kVisible, K::Body, "core"},
    {"reveal_path", kPath, K::Body, "shell"},
    {"focus_window", none, K::Body, "core"},
    {"fetch_quotes", kSymbols, K::Task, "market"},
    {"set_language", kLang, K::Body, "shell"},
    {"media_control", kAction, K::Thread, "media"},
    {"autostart_get", none, K::Body, "shell"},
    {"autostart_set", kEnabled, K::Body, "shell"},
    {"secret_delete", kName, K::Body, "ai"},
    {"search_symbols", kQuery, K::Task, "market"},
    {"set_probe_apps", kApps, K::Body, "tabs"},
    {"set_window_size", kWindowSize, K::Body, "core"},
    {"notif_set_enabled", kEnabled, K::Body, "media"},
}};

constexpr std::size_t kMinLength = 7;
constexpr std::size_t kMaxLength = 17;

// first index in kCommands for each name length 7..17, plus one end marker
constexpr std::array<std::size_t, kMaxLength - kMinLength + 2> make_starts() {
    std::array<std::size_t, kMaxLength - kMinLength + 2> starts{};
    std::size_t i = 0;
    for (std::size_t len = kMinLength; len <= kMaxLength + 1; ++len) {
        while (i < kCommands.size() && kCommands[i].name.size() < len) ++i;
        starts[len - kMinLength] = i;
    }
    return starts;
}
constexpr auto kStarts = make_starts();

}  // namespace

std::span<const CommandSpec> command_table() {
    return kCommands;
}

const CommandSpec* find_command(std::string_view name) {
    if (name.size() < kMinLength || name.size() > kMaxLength) return nullptr;
    std::size_t begin = kStarts[name.size() - kMinLength];
    std::size_t end = kStarts[name.size() - kMinLength + 1];
    for (std::size_t i = begin; i < end; ++i) {
        if (kCommands[i].name == name) return &kCommands[i];
    }
    return nullptr;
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
    return "a value";
}

}  // namespace nimbara

namespace nimbara {
static_assert(
    [] {
        for (std::size_t i = 1; i < kCommands.size(); ++i)
            if (kCommands[i].name.size() < kCommands[i - 1].name.size()) return false;
        return true;
    }(),
    "the command table must stay sorted by name length");
}  // namespace nimbara
