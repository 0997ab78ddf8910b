#include "shell/gtk/main_context.hpp"

namespace nimbara {

void hold_main_context() {
    // Never released: the process ends inside the loop or right after it.
    (void)g_main_context_acquire(g_main_context_default());
}

void run_on_main_context(GSourceFunc work, gpointer data) {
    // Not g_main_context_invoke: when no thread owns the context it runs the work at once, on
    // the calling thread. An idle source only ever runs inside the loop.
    g_idle_add_full(G_PRIORITY_DEFAULT, work, data, nullptr);
}

}  // namespace nimbara
