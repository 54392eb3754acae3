// The presenter's side of the software display paths; see
// presenter_layer_path.h.
#include "receiver/platform/gtk/presenter_layer_path.h"

namespace plumo {

PresenterLayerPath::PresenterLayerPath(std::shared_ptr<DirectPresenter> presenter) : presenter_(std::move(presenter)) {}

void PresenterLayerPath::set_failed_callback(DirectPresenter::FailedCallback callback) {
  presenter_->set_failed_callback(std::move(callback));
}

// The presenter is itself the intake, and shared ownership lets a streaming thread finish a submit
// after the path is gone.
std::shared_ptr<FrameIntake> PresenterLayerPath::intake() const { return presenter_; }

std::unique_ptr<Nv12Frame> PresenterLayerPath::take_unshown() { return presenter_->newest_frame(); }

// The angle is ignored here: returning true makes the layer call placed(), which passes the
// degrees on in the presenter's target.
bool PresenterLayerPath::turn(int32_t) { return true; }

void PresenterLayerPath::set_presented_callback(FramePresentedCallback callback) {
  presenter_->set_presented_callback(std::move(callback));
}

}  // namespace plumo
