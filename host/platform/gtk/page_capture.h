// A frame around the page's web view that, on the direct and subsurface
// video paths, keeps the video layers told what the page draws over them.
// Each time GTK draws the page anew, the frame replays the page's drawing
// once into an image and publishes it (receiver/video/page_overlay.h); those
// paths blend the image's non-transparent tiles over every video frame they
// put over the window, and GTK draws the page from the same image, only the
// part of it that draws anything. On the OpenGL path GTK composites the page
// itself and the frame only passes the drawing through. Main thread only.
#pragma once

#include <gtk/gtk.h>

namespace plumo {

// A new frame (floating reference) holding `page`, to put where the page
// would go.
GtkWidget* page_capture_new(GtkWidget* page);

}  // namespace plumo
