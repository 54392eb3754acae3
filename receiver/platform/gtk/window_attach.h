// The window side of attaching a receiver's video: find the window's content
// and its video stage, and make the window and every web view in it
// transparent so that the video stage shows through the page.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_WINDOW_ATTACH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_WINDOW_ATTACH_H

#include <gtk/gtk.h>

namespace plumo {

inline constexpr const char *kVideoStageName = "plumo-video-stage";

// The first widget named "plumo-video-stage" below `content`, or null.
GtkWidget *find_video_stage(GtkWidget *content);

// Main thread only. Makes the window's background transparent, then visits
// every widget below `content` (each before its children), logging it and
// turning off the background of each web view.
void make_window_transparent(GtkWindow *window, GtkWidget *content);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_WINDOW_ATTACH_H
