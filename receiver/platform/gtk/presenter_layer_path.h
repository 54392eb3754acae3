// What the software display paths of a video layer share: frames go to a
// DirectPresenter, which converts and presents them from a thread of its
// own, turned as the layer's placement says. DirectLayerPath presents on an
// X11 window, WaylandLayerPath on a Wayland subsurface; each places the
// presenter's target its own way.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_PRESENTER_LAYER_PATH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_PRESENTER_LAYER_PATH_H

#include <memory>

#include "receiver/platform/gtk/direct_presenter.h"
#include "receiver/platform/gtk/layer_path.h"

namespace plumo {

class PresenterLayerPath : public LayerPath {
 public:
  // `callback` runs once, on the presenting thread, when frames cannot be
  // put on screen for good; the layer should then change to another path.
  void set_failed_callback(DirectPresenter::FailedCallback callback);

  std::shared_ptr<FrameIntake> intake() const override;
  std::unique_ptr<Nv12Frame> take_unshown() override;
  // The turn shows once the layer is placed again.
  bool turn(int32_t degrees) override;
  void set_presented_callback(FramePresentedCallback callback) override;

 protected:
  explicit PresenterLayerPath(std::shared_ptr<DirectPresenter> presenter);

  const std::shared_ptr<DirectPresenter> presenter_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_PRESENTER_LAYER_PATH_H
