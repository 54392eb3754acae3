// Where a video layer's frames go in on the streaming thread: each display
// path of the layer has one. Frames never queue there: a frame given before
// the previous one was taken replaces it.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_FRAME_INTAKE_H
#define PLUMO_RECEIVER_PLATFORM_GTK_FRAME_INTAKE_H

#include "receiver/video/i420_frame.h"

namespace plumo {

class FrameIntake {
 public:
  virtual ~FrameIntake() = default;

  // Streaming thread: takes `frame` for showing, its planes read before the
  // call returns; false when the frame has unusable planes (it is dropped).
  virtual bool submit(const I420FrameView &frame) = 0;
  // Any thread: whether the previous frame has been taken for showing.
  virtual bool ready() const = 0;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_FRAME_INTAKE_H
