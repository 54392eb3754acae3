// Full screen on an X display without a window manager (a kiosk-style box, or
// Xvfb): nobody honours the full-screen request there, so the window is sized
// to cover the monitor instead, and sized again whenever the monitor changes
// (RandR: a TV switched on after the box, a new resolution). Elsewhere the
// request alone does the job.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

// Call before the window is shown. Does nothing under a window manager that
// supports full screen, or outside X11. Keeps following the primary monitor
// for as long as the window lives.
void cover_monitor_without_window_manager(GtkWindow* window);

}  // namespace plumo
