#pragma once

#include <string>
#include <string_view>

#include "core/dispatcher.hpp"
#include "core/json.hpp"
#include "core/reply.hpp"
#include "core/status.hpp"

namespace nimbara {

// The page's half of a call: {"k": key, "c": command, "a": arguments}, sent as JSON text.
struct BridgeCall {
    std::string command;
    json args;  // as the page sent it; {} when it sent none
};

inline constexpr std::string_view kRefusedUnkeyed =
    "refused: the message does not carry the bridge key";
inline constexpr std::string_view kRefusedNoCommand = "refused: the message names no command";

// Reads one page message. Bytes that are not UTF-8 and escapes of unpaired UTF-16 surrogates
// (which the page's JSON writer emits for broken emoji) arrive as U+FFFD; anything that is not an
// object carrying the key is refused as unkeyed.
Outcome<BridgeCall> read_bridge_message(std::string_view text, std::string_view key);

// Reads a message and hands it to the dispatcher; every path answers the reply exactly once.
void handle_bridge_message(Dispatcher& dispatcher, std::string_view key, std::string_view text,
                           const Reply& reply);

// The answer as the page's promise reads it: {"ok":true,"v":value} or {"ok":false,"e":text}.
// Text, not an object: an object handed between processes loses its key order.
std::string answer_envelope(const CommandResult& result);

// An event payload as the text the page parses; never part of any script's text.
std::string event_payload_text(const json& payload);

// JSON text with every \uXXXX escape of an unpaired surrogate turned into \uFFFD.
std::string replace_lone_surrogates(std::string_view json_text);

}  // namespace nimbara
