#pragma once

#include <string>
#include <string_view>

namespace nimbara {

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+",
// every other byte (UTF-8 of non-ASCII included) becomes %XX.
std::string form_encode(std::string_view text);

// One path segment of an https address: controls, space, "\"#%/<>?\\`{}" and every non-ASCII
// byte become %XX; everything else (".", "-", "=", "^" …) stays as written.
std::string path_segment_encode(std::string_view segment);

}  // namespace nimbara
