/*
 * Runs a callable synchronously on a new pthread with an explicitly set stack size. It ends the
 * process if the stack size cannot be set or the thread cannot be created. The work is passed as a
 * pointer to the caller's std::function, which stays alive because the caller waits in
 * pthread_join until the thread finishes.
 */
#include "core/config_thread.hpp"

#include <pthread.h>

#include <cstring>

#include "core/fail_fast.hpp"

namespace nimbara {

void run_on_big_stack(const char* name, std::size_t stack_bytes,
                      const std::function<void()>& work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // If the size is refused, creation is skipped and rc keeps the error for the message.
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread{};
    if (rc == 0) {
        rc = pthread_create(
            &thread, &attr,
            [](void* arg) -> void* {
                (*static_cast<const std::function<void()>*>(arg))();
                return nullptr;
            },
            const_cast<std::function<void()>*>(&work));
    }
    // The attribute is no longer needed once creation has been tried, whether it succeeded or not.
    pthread_attr_destroy(&attr);
    if (rc != 0)
        fail_fast(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    pthread_setname_np(thread, name);
    pthread_join(thread, nullptr);
}

}  // namespace nimbara
