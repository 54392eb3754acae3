// The widget a video layer draws in: a GtkGLArea that shows the newest NV12
// picture handed to it, aspect-fitted and turned inside its allocation, on
// black. GL objects follow the widget's realisation, so the surface survives
// being taken off one stage and put on another; the last picture and the
// rotation are kept across that.
//
// Main thread only.
#ifndef PLUMO_RECEIVER_VIDEO_VIDEO_SURFACE_H
#define PLUMO_RECEIVER_VIDEO_VIDEO_SURFACE_H

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

#include "receiver/video/nv12_frame.h"
#include "receiver/video/nv12_gl_renderer.h"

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

 private:
  static void on_realize(GtkGLArea *area, VideoSurface *self);
  static void on_unrealize(GtkGLArea *area, VideoSurface *self);
  static gboolean on_render(GtkGLArea *area, GdkGLContext *context, VideoSurface *self);

  GtkWidget *area_;
  Nv12GlRenderer renderer_;
  bool renderer_ready_ = false;
  std::unique_ptr<Nv12Frame> frame_;
  bool frame_uploaded_ = false;
  int32_t degrees_ = 0;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_VIDEO_SURFACE_H
