// The subsurface display path of a video layer, the Wayland counterpart of
// DirectLayerPath: frames go to a DirectPresenter, which converts them at
// the layer's on-screen size straight into shared-memory buffers of a
// subsurface over the window (WaylandShmOutput), the page blended in, from
// a thread of its own. GTK never draws the video and never repaints over
// it: the layer's widget only holds its place on the stage. Chosen where
// OpenGL is software on a Wayland display with subsurfaces (see
// display_path.h).
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_WAYLAND_LAYER_PATH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_WAYLAND_LAYER_PATH_H

#include <memory>
#include <string>

#include "receiver/platform/gtk/direct_presenter.h"
#include "receiver/platform/gtk/layer_path.h"

namespace plumo {

class WaylandShmOutput;

class WaylandLayerPath final : public LayerPath {
 public:
  // A path on `display`; null, with the reason, when the display cannot
  // take it.
  static std::unique_ptr<WaylandLayerPath> start(GdkDisplay *display, std::string *problem);
  ~WaylandLayerPath() override;
  WaylandLayerPath(const WaylandLayerPath &) = delete;
  WaylandLayerPath &operator=(const WaylandLayerPath &) = delete;

  // `callback` runs once, on the presenting thread, when frames cannot be
  // put on screen for good; the layer should then change to another path.
  void set_failed_callback(DirectPresenter::FailedCallback callback);

  GtkWidget *widget() const override;
  std::shared_ptr<FrameIntake> intake() const override;
  void placed(GtkWidget *stage, const StageBox &box, int32_t degrees, bool changed) override;
  void detached() override;
  void show_newest() override;
  std::unique_ptr<Nv12Frame> take_unshown() override;
  bool turn(int32_t degrees) override;
  void set_presented_callback(FramePresentedCallback callback) override;

 private:
  WaylandLayerPath(std::shared_ptr<DirectPresenter> presenter, WaylandShmOutput *output);

  const std::shared_ptr<DirectPresenter> presenter_;
  WaylandShmOutput *const output_;  // the presenter's
  GtkWidget *const widget_;         // a strong reference
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_WAYLAND_LAYER_PATH_H
