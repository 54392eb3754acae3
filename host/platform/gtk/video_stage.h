// The window's video stage: the GtkFixed where receivers place their video
// layers, handed to the receivers through the window it belongs to, inside a
// frame that asks for no size of its own. A GtkFixed requests the extent of its children, so without the
// frame a layer sized to fill the window would become the window's minimum
// size and the window could never shrink; the frame hands the stage the whole
// of whatever it is given, and the layers follow the stage both ways.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

// Makes the stage and gives it to `window` as its video stage; returns the
// frame around it (a floating reference), to put in the window.
GtkWidget* create_video_stage(GtkWindow* window);

}  // namespace plumo
