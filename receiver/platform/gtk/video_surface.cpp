// GtkGLArea surface of a video layer; see video_surface.h.
#include "receiver/platform/gtk/video_surface.h"

#include <string>
#include <utility>

#include "receiver/log.h"
#include "receiver/video/layer_geometry.h"

namespace plumo {

VideoSurface::VideoSurface() : area_(gtk_gl_area_new()) {
  // Turns the floating reference into one owned here, so the widget outlives its removal from a
  // stage and area_ stays valid until the destructor.
  g_object_ref_sink(area_);
  gtk_widget_set_name(area_, "plumo-video-layer");
  gtk_widget_set_can_target(area_, FALSE);
  gtk_widget_set_focusable(area_, FALSE);
  gtk_gl_area_set_has_depth_buffer(GTK_GL_AREA(area_), FALSE);
  // The handlers get a bare `this`, which is why the destructor disconnects them before it gives
  // up its reference.
  g_signal_connect(area_, "realize", G_CALLBACK(on_realize), this);
  g_signal_connect(area_, "unrealize", G_CALLBACK(on_unrealize), this);
  g_signal_connect(area_, "render", G_CALLBACK(on_render), this);
}

VideoSurface::~VideoSurface() {
  // Leaving the parent unrealizes a realized widget, and on_unrealize must still be connected then
  // to release the GL objects. Disconnecting first would skip that.
  if (GtkWidget *parent = gtk_widget_get_parent(area_)) {
    if (GTK_IS_FIXED(parent)) {
      gtk_fixed_remove(GTK_FIXED(parent), area_);
    } else {
      gtk_widget_unparent(area_);
    }
  }
  stop_watching_paints();
  g_signal_handlers_disconnect_by_data(area_, this);
  g_object_unref(area_);
}

void VideoSurface::show(std::unique_ptr<Nv12Frame> frame) {
  frame_ = std::move(frame);
  // Makes the next on_render upload the picture. Calling show() twice before a redraw frees the
  // first frame unseen.
  frame_uploaded_ = false;
  gtk_gl_area_queue_render(GTK_GL_AREA(area_));
}

void VideoSurface::set_rotation_degrees(int32_t degrees) {
  degrees_ = degrees;
  gtk_gl_area_queue_render(GTK_GL_AREA(area_));
}

void VideoSurface::set_presented_callback(FramePresentedCallback callback) { presented_ = std::move(callback); }

void VideoSurface::stop_watching_paints() {
  // Both realize and unrealize come through here, so a repeated call has to do nothing.
  if (frame_clock_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(frame_clock_, this);
  g_object_unref(frame_clock_);
  frame_clock_ = nullptr;
  // A picture whose paint never finished on this clock must not be reported by the next one.
  drawn_timestamp_ns_.reset();
}

void VideoSurface::on_realize(GtkGLArea *area, VideoSurface *self) {
  self->stop_watching_paints();
  if (GdkFrameClock *clock = gtk_widget_get_frame_clock(GTK_WIDGET(area))) {
    self->frame_clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
    g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), self);
  }
  gtk_gl_area_make_current(area);
  if (GError *error = gtk_gl_area_get_error(area)) {
    log_line("[PlumoVideoLayer] OpenGL unavailable: %s", error->message);
    return;
  }
  std::string reason;
  self->renderer_ready_ = self->renderer_.init(gdk_gl_context_get_use_es(gtk_gl_area_get_context(area)), &reason);
  if (!self->renderer_ready_) log_line("[PlumoVideoLayer] OpenGL renderer failed: %s", reason.c_str());
  // The new context holds no textures yet, so a picture kept from an earlier realization is
  // uploaded again.
  self->frame_uploaded_ = false;
}

void VideoSurface::on_unrealize(GtkGLArea *area, VideoSurface *self) {
  self->stop_watching_paints();
  if (!self->renderer_ready_) return;
  gtk_gl_area_make_current(area);
  // GL objects can only be deleted with their context current.
  if (!gtk_gl_area_get_error(area)) self->renderer_.release();
  self->renderer_ready_ = false;
}

gboolean VideoSurface::on_render(GtkGLArea *area, GdkGLContext *, VideoSurface *self) {
  if (!self->renderer_ready_) return FALSE;
  if (self->frame_ && !self->frame_uploaded_) {
    self->renderer_.upload(*self->frame_);
    self->frame_uploaded_ = true;
    // Set only with an upload, so redraws for a resize or a turn report nothing.
    self->drawn_timestamp_ns_ = self->frame_->timestamp_ns;
  }
  const Size layer{static_cast<double>(gtk_widget_get_width(GTK_WIDGET(area))),
                   static_cast<double>(gtk_widget_get_height(GTK_WIDGET(area)))};
  const Size picture =
      self->frame_ ? Size{static_cast<double>(self->frame_->width), static_cast<double>(self->frame_->height)} : Size{};
  self->renderer_.draw(picture_corners(layer, picture, self->degrees_));
  return TRUE;
}

void VideoSurface::on_after_paint(GdkFrameClock *, VideoSurface *self) {
  // The clock ticks for the whole window; clearing the time here keeps later paints from reporting
  // the same picture again.
  const std::optional<int64_t> timestamp = std::exchange(self->drawn_timestamp_ns_, std::nullopt);
  // The monotonic time is in microseconds: 5,000 becomes 5,000,000 ns.
  if (timestamp && self->presented_) self->presented_(*timestamp, g_get_monotonic_time() * 1000);
}

}  // namespace plumo
