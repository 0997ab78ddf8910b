#pragma once

#include <string_view>

namespace nimbara {

// A broken internal expectation ends the process at once: the message goes to standard error and
// nothing is unwound, flushed or joined.
[[noreturn]] void fail_fast(std::string_view message);

}  // namespace nimbara
