// Picks how GTK draws the window, to suit the video display path. On the
// direct path the video does not go through GTK at all, and GTK repaints only
// when the page (or the layout) changes; GSK's cairo renderer then repaints
// just the damaged region, where its OpenGL renderer, on the software OpenGL
// that leads to the direct path, redraws the whole window each time.
// GTK 4.8 takes the renderer from the display's "gsk-renderer" data (before
// the GSK_RENDERER variable) when a window is realised, so this must run
// before the window is realised; it sets no environment variable.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

void choose_window_renderer(GdkDisplay* display);

}  // namespace plumo
