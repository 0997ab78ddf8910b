#pragma once

#include <gdk/gdk.h>

namespace nimbara {

// Whether the screen names a primary output. On X11 this asks RandR; elsewhere it trusts GDK.
// Kept apart: X11's headers define macros (Bool, Status, None) that clash with ordinary C++ names.
bool names_primary_output(GdkDisplay* display);

}  // namespace nimbara
