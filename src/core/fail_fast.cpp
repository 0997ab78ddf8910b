#include "core/fail_fast.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace nimbara {

void fail_fast(std::string_view message) {
    std::string line(message);
    line.push_back('\n');
    // write(2) rather than iostreams: the process may be in any state, other threads included.
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    std::abort();
}

}  // namespace nimbara
