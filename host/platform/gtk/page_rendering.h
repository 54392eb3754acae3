// How WebKit draws the page into the window, set before the first web view.
// Under Wayland with software OpenGL (no GPU), WebKit's DMABuf renderer
// imports the page's buffers through an EGL context of its own and leaves
// GTK's renderer without a current context in the middle of drawing the
// window (libepoxy aborts the process: "Couldn't find current GLX or EGL
// context"). There the page is drawn through WebKit's older path instead.
// A WEBKIT_DISABLE_DMABUF_RENDERER already in the environment is kept.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

// Main thread, before the first web view is made.
void choose_page_rendering(GdkDisplay* display);

}  // namespace plumo
