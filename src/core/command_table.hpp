#pragma once

#include <span>
#include <string_view>

namespace nimbara {

enum class ArgType { String, Bool, Number, SignedInt, StringList, MsgList };

// How a call is answered: a body on the event loop; a task on the executor (argument reading
// included); a short-lived thread answered at once; a chat stream started as a task, answered at
// once.
enum class AnswerKind { Body, Task, Thread, ChatTask };

struct ArgSpec {
    std::string_view key;
    ArgType type;
};

struct CommandSpec {
    std::string_view name;
    std::span<const ArgSpec> args;  // in reading order
    AnswerKind answer;
    std::string_view module;  // the host folder that serves it
};

// All 27 commands the page may call, in one table.
std::span<const CommandSpec> command_table();

// Exact, case-sensitive lookup; null when the name matches no command.
const CommandSpec* find_command(std::string_view name);

std::string_view arg_type_name(ArgType type);

}  // namespace nimbara
