#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/readable_json.hpp"

namespace nimbara::market {

using json = nlohmann::json;

// What a market answer (a chart, a search, the rates) may weigh; past it the download stops. The
// real ones are tens of kilobytes.
inline constexpr std::size_t kMarketAnswerLimit = std::size_t{2} * 1024 * 1024;

// Lookups on untrusted JSON that never throw: a missing key or a value of another type is
// simply "not there".
inline const json* member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

inline std::optional<double> number_at(const json& object, std::string_view key) {
    const json* v = member(object, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

inline std::optional<std::string> string_at(const json& object, std::string_view key) {
    const json* v = member(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// The service's display-name rule: the first key that is present decides, even when its value
// is not a string (then the fallback is used); a later key only counts when the earlier is absent.
inline std::string name_by_present_key(const json& object, std::string_view first,
                                       std::string_view second, const std::string& fallback) {
    for (std::string_view key : {first, second}) {
        if (const json* v = member(object, key))
            return v->is_string() ? v->get<std::string>() : fallback;
    }
    return fallback;
}

// Parses a body; nullopt when it is not JSON. Never throws.
inline std::optional<json> parse_body(std::string_view body) {
    std::optional<std::string> text = readable_json(body);
    if (!text) return std::nullopt;
    json root = json::parse(text->begin(), text->end(), nullptr, false);
    if (root.is_discarded()) return std::nullopt;
    return root;
}

}  // namespace nimbara::market
