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

#include "receiver/platform/gtk/presenter_layer_path.h"

namespace plumo {

class WaylandShmOutput;

class WaylandLayerPath final : public PresenterLayerPath {
 public:
  // A path on `display`; null, with the reason, when the display cannot
  // take it.
  static std::unique_ptr<WaylandLayerPath> start(GdkDisplay *display, std::string *problem);
  ~WaylandLayerPath() override;
  WaylandLayerPath(const WaylandLayerPath &) = delete;
  WaylandLayerPath &operator=(const WaylandLayerPath &) = delete;

  GtkWidget *widget() const override;
  void placed(GtkWidget *stage, const StageBox &box, int32_t degrees, bool changed) override;
  void detached() override;
  void show_newest() override;

 private:
  WaylandLayerPath(std::shared_ptr<DirectPresenter> presenter, WaylandShmOutput *output);

  WaylandShmOutput *const output_;  // the presenter's
  GtkWidget *const widget_;         // a strong reference
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_WAYLAND_LAYER_PATH_H
