#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace nimbara {

// Runs `work` on a named thread with a stack of `stack_bytes` and waits for it. Ends the process
// with "unable to create thread with 8MiB stack" and the system error if the thread cannot start.
void run_on_big_stack(const char* name, std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace nimbara
