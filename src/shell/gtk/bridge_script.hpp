#pragma once

#include <string>

namespace nimbara {

// The page's bridge object, installed before any page script runs in the top frame.
std::string bridge_script(const std::string& key, const std::string& platform);

}  // namespace nimbara
