// The OpenGL display path of a video layer: each frame is converted on the
// streaming thread to bi-planar 4:2:0 (NV12) and left in a one-slot mailbox,
// from which the main thread draws the newest in a GtkGLArea (VideoSurface).
// Right where OpenGL runs on a GPU; and where the direct path fails, the
// layer changes to this one.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_OPENGL_LAYER_PATH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_OPENGL_LAYER_PATH_H

#include <memory>

#include "receiver/platform/gtk/layer_path.h"
#include "receiver/platform/gtk/video_surface.h"

namespace plumo {

class OpenGlLayerPath final : public LayerPath {
 public:
  OpenGlLayerPath();
  ~OpenGlLayerPath() override;
  OpenGlLayerPath(const OpenGlLayerPath &) = delete;
  OpenGlLayerPath &operator=(const OpenGlLayerPath &) = delete;

  GtkWidget *widget() const override;
  std::shared_ptr<FrameIntake> intake() const override;
  void placed(GtkWidget *stage, const StageBox &box, int32_t degrees, bool changed) override;
  void detached() override;
  void show_newest() override;
  std::unique_ptr<Nv12Frame> take_unshown() override;
  bool turn(int32_t degrees) override;
  void set_presented_callback(FramePresentedCallback callback) override;

  // Shows `frame` next, unless a newer frame has been given already.
  void show_unless_newer(std::unique_ptr<Nv12Frame> frame);

 private:
  class Mailbox;
  std::shared_ptr<Mailbox> mailbox_;
  VideoSurface surface_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_OPENGL_LAYER_PATH_H
