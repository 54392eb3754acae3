// The window's video stage: the GtkFixed named "plumo-video-stage" where
// receivers place their video layers, inside a frame that asks for no size of
// its own. A GtkFixed requests the extent of its children, so without the
// frame a layer sized to fill the window would become the window's minimum
// size and the window could never shrink; the frame hands the stage the whole
// of whatever it is given, and the layers follow the stage both ways.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

struct VideoStage {
  GtkWidget* frame;  // put this in the window
  GtkWidget* stage;  // the GtkFixed inside it
};

VideoStage create_video_stage(const char* name);

}  // namespace plumo
