// The widget a video layer occupies on the software display path. The picture
// itself reaches the window through the layer's DirectPresenter, not through
// GTK; the widget gives the layer its place on the stage and, when GTK
// repaints that part of the window for its own reasons (the page changed,
// the window was exposed), draws the picture last presented, on black, so a
// repaint never leaves black or an old picture where the video is. A texture
// is made from that picture only then, never per frame.
// Main thread only.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_VIDEO_WIDGET_H
#define PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_VIDEO_WIDGET_H

#include <gtk/gtk.h>

#include <memory>

namespace plumo {

class DirectPresenter;

// A new widget (floating reference) named "plumo-video-layer" that draws what
// `presenter` last presented.
GtkWidget *direct_video_widget_new(std::shared_ptr<const DirectPresenter> presenter);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_VIDEO_WIDGET_H
