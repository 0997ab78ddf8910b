#pragma once
// The one way into the main thread's loop from any other thread.

#include <glib.h>

namespace nimbara {

// Claims GLib's default context for the calling thread (the main thread) for the life of the
// process. Until the loop runs nobody owns the context, and a thread that takes it then would run
// the loop's work itself, off the main thread, and keep the loop from starting at all.
void hold_main_context();

// Runs `work(data)` once on the thread that runs the default context's loop, whichever thread
// asks and whether or not the loop runs yet: work posted before the loop starts waits for it.
void run_on_main_context(GSourceFunc work, gpointer data);

}  // namespace nimbara
