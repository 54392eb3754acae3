// The start-up splash: the home screen's splash (its backdrop and the brand
// mark, placed as the page places them) drawn by the host over the page from
// the window's first frame. The page's own splash needs the web process
// started and its first frame composited, a second or more after the window;
// until then the window would show nothing. The splash goes, for good, at the
// first of: the page's first drawn frame (in the same window frame, so one
// splash gives way to the other without a gap), a video layer placed on the
// stage (a picture is never covered), or a deadline, for a page that never
// draws (logged). After that the frame only passes the page's drawing
// through. It takes no input: the page under it gets every event.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "host/splash/start_splash_look.h"

namespace plumo {

inline constexpr guint kStartSplashDeadlineSeconds = 10;

// A new frame (floating reference) holding `page`, to put where the page
// would go; `video_stage` is the widget video layers are placed in.
GtkWidget* start_splash_new(GtkWidget* page, GtkWidget* video_stage, const StartSplashLook& look);

}  // namespace plumo
