#include "core/bridge_protocol.hpp"

#include <optional>

#include "core/text.hpp"

namespace nimbara {
namespace {

// Reads exactly four hex digits in either case, for example "d83D" gives 0xD83D. Returns nullopt
// if fewer than four characters remain or any of them is not hex.
std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

bool is_high_surrogate(unsigned u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(unsigned u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The \uXXXX escape at `at` (which holds the backslash), if there is one.
std::optional<unsigned> unicode_escape(std::string_view text, std::size_t at) {
    // Needs a backslash followed by 'u'; hex4 checks the four digits after them.
    if (at + 1 >= text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    return hex4(text, at + 2);
}

}  // namespace

std::string replace_lone_surrogates(std::string_view text) {
    constexpr std::size_t kEscape = 6;  // \uXXXX
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Backslashes only occur inside strings, each starting one escape.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out.push_back(text[i++]);
            continue;
        }
        auto unit = unicode_escape(text, i);
        if (!unit || !(is_high_surrogate(*unit) || is_low_surrogate(*unit))) {
            out.append(text.substr(i, 2));  // any other escape, or an escaped backslash
            i += 2;
            continue;
        }
        // A high surrogate followed directly by a low one is kept as all 12 characters.
        auto next = unicode_escape(text, i + kEscape);
        if (is_high_surrogate(*unit) && next && is_low_surrogate(*next)) {
            out.append(text.substr(i, 2 * kEscape));
            i += 2 * kEscape;
            continue;
        }
        out.append("\\uFFFD");
        i += kEscape;
    }
    return out;
}

Outcome<BridgeCall> read_bridge_message(std::string_view text, std::string_view key) {
    using R = Outcome<BridgeCall>;
    // Parsing with exceptions off yields a discarded value on bad JSON. That value is not an
    // object, so malformed text is refused as unkeyed.
    json message = json::parse(replace_lone_surrogates(decode_utf8_lossy(text)), nullptr, false);
    if (!message.is_object()) return R::failure(std::string(kRefusedUnkeyed));
    auto k = message.find("k");
    // The key is compared exactly. Invalid bytes have already become U+FFFD, so they can never
    // turn into a matching key.
    if (k == message.end() || !k->is_string() || k->get_ref<const std::string&>() != key)
        return R::failure(std::string(kRefusedUnkeyed));
    auto c = message.find("c");
    if (c == message.end() || !c->is_string()) return R::failure(std::string(kRefusedNoCommand));
    auto a = message.find("a");
    // A missing "a" becomes an empty object; any other JSON type is passed on unchanged for
    // read_args to judge.
    return BridgeCall{c->get<std::string>(), a == message.end() ? json::object() : std::move(*a)};
}

void handle_bridge_message(Dispatcher& dispatcher, std::string_view key, std::string_view text,
                           const Reply& reply) {
    auto call = read_bridge_message(text, key);
    if (!call) return reply.fail(call.error());
    BridgeCall& c = call.value();
    // dispatch returning false means no command is registered under the name, so the reply gets
    // the not-found text.
    if (!dispatcher.dispatch(c.command, std::move(c.args), reply))
        reply.fail(Dispatcher::not_found(c.command));
}

std::string answer_envelope(const CommandResult& result) {
    json envelope = result.ok ? json{{"ok", true}, {"v", result.value}}
                              : json{{"ok", false}, {"e", result.error}};
    return envelope.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string event_payload_text(const json& payload) {
    return payload.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace nimbara
