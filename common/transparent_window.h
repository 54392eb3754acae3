// The style that takes a GTK window's own background away, so that nothing
// opaque lies under the page but the video stage. The host's window is made
// with it, and a receiver attached to a window applies it again; one style
// for both, installed once per display.
#ifndef PLUMO_COMMON_TRANSPARENT_WINDOW_H
#define PLUMO_COMMON_TRANSPARENT_WINDOW_H

#include <gtk/gtk.h>

namespace plumo {

// Main thread only. Gives `window` the CSS class "plumo-transparent", whose
// rule draws no background.
void make_window_background_transparent(GtkWindow *window);

}  // namespace plumo

#endif  // PLUMO_COMMON_TRANSPARENT_WINDOW_H
