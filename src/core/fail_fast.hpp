#pragma once

#include <string_view>

namespace nimbara {

// One line to standard error through write(2) rather than iostreams: the process may be in any
// state, other threads included. A failed write is not reported anywhere.
void write_stderr_line(std::string_view message);

// A broken internal expectation ends the process at once: the message goes to standard error and
// nothing is unwound, flushed or joined.
[[noreturn]] void fail_fast(std::string_view message);

}  // namespace nimbara
