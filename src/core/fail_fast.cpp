/*
 * Writes the message and a newline to standard error in one write(2) call; fail_fast aborts after
 * that write.
 */
#include "core/fail_fast.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace nimbara {

void write_stderr_line(std::string_view message) {
    std::string line(message);
    line.push_back('\n');
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

void fail_fast(std::string_view message) {
    write_stderr_line(message);
    std::abort();
}

}  // namespace nimbara
