// The widget a video layer draws in: a GtkGLArea that shows the newest NV12
// picture handed to it, aspect-fitted and turned inside its allocation, on
// black. GL objects follow the widget's realisation, so the surface survives
// being taken off one stage and put on another; the last picture and the
// rotation are kept across that.
//
// A frame counts as presented when the window's frame clock has finished the
// paint it was first drawn in: GTK draws the GL area into its own buffer,
// composites the window and hands it to the display server within that
// paint, so the end of it is when the picture reaches the screen.
//
// Main thread only.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_VIDEO_SURFACE_H
#define PLUMO_RECEIVER_PLATFORM_GTK_VIDEO_SURFACE_H

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "receiver/platform/gtk/nv12_gl_renderer.h"
#include "receiver/video/nv12_frame.h"
#include "receiver/video/video_layer.h"

namespace plumo {

class VideoSurface {
 public:
  VideoSurface();
  ~VideoSurface();
  VideoSurface(const VideoSurface &) = delete;
  VideoSurface &operator=(const VideoSurface &) = delete;

  GtkWidget *widget() const { return area_; }

  // Shows `frame` at the next redraw, replacing any picture not drawn yet.
  void show(std::unique_ptr<Nv12Frame> frame);
  // Turns the picture; positive degrees counter-clockwise on screen.
  void set_rotation_degrees(int32_t degrees);
  // Told of each new picture once a paint has put it on the screen.
  void set_presented_callback(FramePresentedCallback callback);

 private:
  static void on_realize(GtkGLArea *area, VideoSurface *self);
  static void on_unrealize(GtkGLArea *area, VideoSurface *self);
  static gboolean on_render(GtkGLArea *area, GdkGLContext *context, VideoSurface *self);
  static void on_after_paint(GdkFrameClock *clock, VideoSurface *self);
  void stop_watching_paints();

  GtkWidget *area_;
  Nv12GlRenderer renderer_;
  bool renderer_ready_ = false;
  std::unique_ptr<Nv12Frame> frame_;
  bool frame_uploaded_ = false;
  int32_t degrees_ = 0;
  FramePresentedCallback presented_;
  GdkFrameClock *frame_clock_ = nullptr;       // held while realized, for its after-paint signal
  std::optional<int64_t> drawn_timestamp_ns_;  // of the picture drawn in the paint under way
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_VIDEO_SURFACE_H
