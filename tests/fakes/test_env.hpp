#pragma once

#include <map>
#include <optional>
#include <string>

namespace nimbara::testing {

// An environment for code that takes a variable lookup instead of reading the process's own.
struct MapEnv {
    std::map<std::string, std::string> values;
    std::optional<std::string> operator()(const char* name) const {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

}  // namespace nimbara::testing
