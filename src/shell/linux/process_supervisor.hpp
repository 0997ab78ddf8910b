#pragma once

namespace nimbara {

// Splits the launch in two: a small parent that only watches, and the program, which runs in a
// process group of its own with the web engine's helpers. Returns in the program; the parent never
// returns. A quit signal that reaches the parent (a terminal's Ctrl-C, a script ending its group)
// is passed to the program alone, so the program, not its helpers first, decides how it ends; the
// parent then ends as the program did. From a terminal the parent stays the foreground job: Ctrl-Z
// stops the program's group and then the parent, and the continue that follows is passed on. A
// program the system ended (a fault, the web engine's fatal error when its page's process dies as
// it starts) is started again with the page's back-off. The program is started afresh from the
// same file, with the same arguments (`argv` from main). Call first thing in main.
void run_supervised(char** argv);

}  // namespace nimbara
