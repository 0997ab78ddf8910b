#pragma once

#include <nlohmann/json.hpp>

namespace nimbara {

// The host's JSON value. Ordered, because the records the page receives (quotes, search hits,
// statistics) keep their keys in the order they were written.
using json = nlohmann::ordered_json;

}  // namespace nimbara
