// How WebKit draws the page into the window, set before the first web view.
// Under Wayland with software OpenGL (no GPU), WebKit's DMABuf renderer
// imports the page's buffers through an EGL context of its own and leaves
// GTK's renderer without a current context in the middle of drawing the
// window (libepoxy aborts the process: "Couldn't find current GLX or EGL
// context"). There the page is drawn through WebKit's older path instead.
// With software OpenGL on any display, the web process paints with Skia on
// the CPU rather than through OpenGL: on llvmpipe its "GPU" painting is CPU
// work as well (bench/glass: CPU painting took a little less CPU, and the
// picture showed 1 to 2 ms later at the median with the statistics panel
// up), and the web process grew by 0.5 to 0.65 MB a cast with it, 0.1 to
// 0.3 MB painting on the CPU (bench/casts, side by side). With a GPU WebKit's
// own choice stands: there it was not measured.
// Either setting already in the environment is kept.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

// Main thread, before the first web view is made.
void choose_page_rendering(GdkDisplay* display);

}  // namespace plumo
