// A window shaped as the host's: an overlay whose child is the video stage
// that plumo_receiver_attach_to_window looks for, so that receivers driven
// through the C interface draw into a real window as they do in plumo-tv.
#ifndef PLUMO_TESTS_RECEIVER_STAGE_WINDOW_H
#define PLUMO_TESTS_RECEIVER_STAGE_WINDOW_H

#include <gtk/gtk.h>

namespace plumo::testing {

// Main thread, after GTK is initialised: a new window of that size, shown.
GtkWindow *present_stage_window(int width, int height);

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_STAGE_WINDOW_H
