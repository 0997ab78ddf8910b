/*
 * Checks a command's JSON record against its CommandSpec and gives command bodies typed accessors
 * with defaults. read_args walks the spec's args in order, stops at the first key that is missing
 * or whose value does not match its ArgType, and copies only the declared keys into Args. Every
 * accessor looks up through at(), which yields a static null for unknown keys, and returns an
 * empty or zero value when the stored value has another type.
 */
#include "core/args.hpp"

#include <limits>

namespace nimbara {
namespace {

// Supplies the wording for "invalid type" messages; for example, 1.5 gives "a fractional number".
std::string_view json_kind(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a fractional number";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// A message is either an object whose "role" and "content" are strings (other keys are allowed) or
// a two-string array in the order role, content.
bool is_msg(const json& v) {
    if (v.is_object()) {
        auto role = v.find("role");
        auto content = v.find("content");
        return role != v.end() && content != v.end() && role->is_string() && content->is_string();
    }
    return v.is_array() && v.size() == 2 && v[0].is_string() && v[1].is_string();
}

bool matches(ArgType type, const json& v) {
    switch (type) {
        case ArgType::String:
            return v.is_string();
        case ArgType::Bool:
            return v.is_boolean();
        case ArgType::Number:
            // Integers and fractions both count as numbers.
            return v.is_number();
        case ArgType::SignedInt:
            // Signed integers pass. An unsigned value passes only up to INT64_MAX, so 2^63 is
            // refused.
            if (v.is_number_integer() && !v.is_number_unsigned()) return true;
            return v.is_number_unsigned() &&
                   v.get<std::uint64_t>() <=
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        case ArgType::StringList:
            if (!v.is_array()) return false;
            for (const auto& e : v)
                if (!e.is_string()) return false;
            return true;
        case ArgType::MsgList:
            if (!v.is_array()) return false;
            for (const auto& e : v)
                if (!is_msg(e)) return false;
            return true;
    }
    // Reached only for an ArgType value outside the listed cases.
    return false;
}

std::string invalid(const CommandSpec& command, std::string_view key, std::string_view reason) {
    std::string text = "invalid args `";
    // For key "name", command "secret_set" and reason r this gives "invalid args `name` for
    // command `secret_set`: r".
    text.append(key).append("` for command `").append(command.name).append("`: ").append(reason);
    return text;
}

}  // namespace

const json& Args::at(std::string_view key) const {
    // Static, so the returned reference stays valid when the key is unknown.
    static const json kNull;
    auto it = values_.find(key);
    return it == values_.end() ? kNull : *it;
}

const std::string& Args::str(std::string_view key) const {
    static const std::string kEmpty;
    const json& v = at(key);
    // Returns a reference into the stored values or to the static empty string, never a temporary.
    return v.is_string() ? v.get_ref<const std::string&>() : kEmpty;
}

bool Args::boolean(std::string_view key) const {
    const json& v = at(key);
    // A missing or non-boolean value reads as false.
    return v.is_boolean() && v.get<bool>();
}

double Args::number(std::string_view key) const {
    const json& v = at(key);
    return v.is_number() ? v.get<double>() : 0.0;
}

std::int64_t Args::integer(std::string_view key) const {
    const json& v = at(key);
    // Any number converts, including a fraction, while every other type gives 0.
    return v.is_number() ? v.get<std::int64_t>() : 0;
}

std::vector<std::string> Args::strings(std::string_view key) const {
    std::vector<std::string> out;
    const json& v = at(key);
    if (!v.is_array()) return out;
    for (const auto& e : v)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

std::vector<Msg> Args::messages(std::string_view key) const {
    std::vector<Msg> out;
    const json& v = at(key);
    if (!v.is_array()) return out;
    for (const auto& e : v) {
        // This relies on read_args having accepted the key as a MsgList, so each element has one
        // of the two shapes is_msg allows.
        if (e.is_object())
            out.push_back({e["role"].get<std::string>(), e["content"].get<std::string>()});
        else
            out.push_back({e[0].get<std::string>(), e[1].get<std::string>()});
    }
    return out;
}

Outcome<Args> read_args(const CommandSpec& command, const json& record) {
    json values = json::object();
    for (const ArgSpec& arg : command.args) {
        const json* found = nullptr;
        // A record that is not an object leaves every key unfound, so the first declared arg
        // fails; a command that declares no args accepts any record.
        if (record.is_object()) {
            auto it = record.find(arg.key);
            if (it != record.end()) found = &*it;
        }
        if (!found) {
            std::string reason = "command ";
            // For example: "command secret_set missing required key name", which is then wrapped
            // by invalid().
            reason.append(command.name).append(" missing required key ").append(arg.key);
            return Outcome<Args>::failure(invalid(command, arg.key, reason));
        }
        if (!matches(arg.type, *found)) {
            std::string reason = "invalid type: ";
            reason.append(json_kind(*found)).append(", expected ").append(arg_type_name(arg.type));
            return Outcome<Args>::failure(invalid(command, arg.key, reason));
        }
        // Only declared keys are copied, so any extra keys in the record are dropped.
        values[std::string(arg.key)] = *found;
    }
    return Args(std::move(values));
}

}  // namespace nimbara
