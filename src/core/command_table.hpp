#pragma once

#include <span>
#include <string_view>

namespace nimbara {

enum class ArgType { String, Bool, Number, SignedInt, StringList, MsgList };

// How a call is answered.
enum class AnswerKind {
    Result,        // a body on the event loop; what it returns is the answer
    Deferred,      // a task on the pool, arguments read there too; answered when it replies
    Acknowledged,  // a body on the loop that hands the work on; answered null at once
    Stream,        // starts a chat stream; answered null at once, the text follows as events
};

struct ArgSpec {
    std::string_view key;
    ArgType type;
};

struct CommandSpec {
    std::string_view name;
    std::span<const ArgSpec> args;  // in reading order
    AnswerKind answer;
    std::string_view module;  // the src/ folder that registers it
};

// Every command the page may call, in one table.
std::span<const CommandSpec> command_table();

// Exact, case-sensitive lookup; null when the name matches no command.
const CommandSpec* find_command(std::string_view name);

// "a string", "a list of strings": for error texts.
std::string_view arg_type_name(ArgType type);
// "string", "string[]": the kinds as the page's contract spells them.
std::string_view arg_type_key(ArgType type);
// "result", "deferred", "acknowledged", "stream".
std::string_view answer_kind_key(AnswerKind kind);

}  // namespace nimbara
