// How WebKit draws the page into the window, set before the first web view.
// Under Wayland with software OpenGL (no GPU), WebKit's DMABuf renderer
// imports the page's buffers through an EGL context of its own and leaves
// GTK's renderer without a current context in the middle of drawing the
// window (libepoxy aborts the process: "Couldn't find current GLX or EGL
// context"). There the page is drawn through WebKit's older path instead.
// With software OpenGL on any display, the web process paints with Skia on
// the CPU rather than through OpenGL: on llvmpipe its "GPU" painting is CPU
// work as well, and the caches it keeps grew the web process by about half
// a megabyte a cast, where CPU painting stays flat (bench/casts). With a GPU
// WebKit's own choice stands.
// Either setting already in the environment is kept.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

// Main thread, before the first web view is made.
void choose_page_rendering(GdkDisplay* display);

}  // namespace plumo
