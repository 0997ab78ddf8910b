/*
 * Reports whether the display has a RandR primary output on X11, and answers yes for any non-X11
 * GDK display.
 */
#include "shell/gtk/x11_primary.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

namespace nimbara {

bool names_primary_output(GdkDisplay* display) {
    if (!GDK_IS_X11_DISPLAY(display)) return true;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    return XRRGetOutputPrimary(x, DefaultRootWindow(x)) != None;
}

}  // namespace nimbara
