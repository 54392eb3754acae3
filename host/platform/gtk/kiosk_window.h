// Kiosk mode for the main window, on a box that is only a casting screen.
// Nobody sits at such a box to bring a closed window back, and a mouse pointer
// left resting on the picture stays there for weeks. So the window refuses
// close requests (a window manager's close button or Alt+F4, WM_DELETE_WINDOW
// from any client), has no title bar to click, and hides the pointer, over the
// web view too, which otherwise sets whatever cursor the page asks for.
// Restarting the process after a crash is the session's job (its systemd user
// unit), not this window's. Each refused close request is written to
// standard error. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

// Call before the window is shown; `page` is the web view inside it.
void lock_down_for_kiosk(GtkWindow* window, GtkWidget* page);

}  // namespace plumo
