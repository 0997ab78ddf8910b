#pragma once

#include <string>

namespace nimbara {

// A fresh per-launch key for the page bridge: 16 random bytes from the system generator, in Z85
// (20 characters). Ends the process if the generator fails: a guessable key is worse than none.
std::string make_bridge_key();

}  // namespace nimbara
