// The window side of attaching a receiver's video, as the C interface does it
// when given a GTK window: check that the window has content and was given a
// video stage, make the window and every web view in it transparent so that
// the stage shows through the page, and hand back the stage for the layer.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_WINDOW_ATTACH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_WINDOW_ATTACH_H

#include <gtk/gtk.h>

#include <memory>

#include "receiver/main_queue.h"
#include "receiver/video/video_stage.h"

namespace plumo {

// Reads the window's content on the calling thread and logs what is missing
// (no content, no video stage), returning null then. Otherwise queues on
// `main_queue`, without waiting: the window's transparent background, then a
// visit of every widget below the content (each before its children) that
// logs it and turns off each web view's background. Returns the window's
// video stage; layer work queued on `main_queue` after this runs after the
// visit.
std::shared_ptr<VideoStage> prepare_window_for_video(GtkWindow *window, MainQueue &main_queue);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_WINDOW_ATTACH_H
