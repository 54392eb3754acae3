// The OpenGL display path; see opengl_layer_path.h.
#include "receiver/platform/gtk/opengl_layer_path.h"

#include "receiver/video/frame_mailbox.h"

namespace plumo {

// Streaming thread -> main thread: the newest frame, converted.
class OpenGlLayerPath::Mailbox final : public FrameIntake {
 public:
  bool submit(const I420FrameView &frame) override {
    // Converted on the calling thread before anything is put, so the mailbox holds its own NV12
    // picture and an unusable frame leaves a waiting one in place.
    std::unique_ptr<Nv12Frame> nv12 = convert_i420_to_nv12(frame);
    if (!nv12) return false;
    frames.put(std::move(nv12));
    return true;
  }
  // True before the first frame too, and again as soon as the main thread takes the waiting one.
  bool ready() const override { return frames.empty(); }

  FrameMailbox<Nv12Frame> frames;
};

// Shared with whoever holds intake(), so a submit that comes after this path is destroyed still
// has a live mailbox.
OpenGlLayerPath::OpenGlLayerPath() : mailbox_(std::make_shared<Mailbox>()) {}

OpenGlLayerPath::~OpenGlLayerPath() = default;

GtkWidget *OpenGlLayerPath::widget() const { return surface_.widget(); }

std::shared_ptr<FrameIntake> OpenGlLayerPath::intake() const { return mailbox_; }

// The GL area draws at its allocation, which the layer sets.
void OpenGlLayerPath::placed(GtkWidget *, const StageBox &, int32_t, bool) {}

void OpenGlLayerPath::detached() {}

void OpenGlLayerPath::show_newest() {
  // Taking empties the mailbox, so a second call with no new frame in between does nothing.
  if (std::unique_ptr<Nv12Frame> frame = mailbox_->frames.take()) surface_.show(std::move(frame));
}

std::unique_ptr<Nv12Frame> OpenGlLayerPath::take_unshown() { return mailbox_->frames.take(); }

bool OpenGlLayerPath::turn(int32_t degrees) {
  surface_.set_rotation_degrees(degrees);
  // The surface has the new angle already, so the layer need not be placed again.
  return false;
}

void OpenGlLayerPath::set_presented_callback(FramePresentedCallback callback) {
  surface_.set_presented_callback(std::move(callback));
}

void OpenGlLayerPath::show_unless_newer(std::unique_ptr<Nv12Frame> frame) {
  if (frame && mailbox_->frames.empty()) mailbox_->frames.put(std::move(frame));
}

}  // namespace plumo
