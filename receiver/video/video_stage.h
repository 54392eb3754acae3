// Where a receiver's video layer is put: a surface in the host's window,
// beneath the page, which the window's owner makes and hands over. The
// receiver's logic only passes the stage on to its layer; only the platform's
// layer (platform/gtk/) knows what is inside, so the logic, its interfaces and
// its tests stay free of the toolkit's types. A bare VideoStage stands for a
// stage in tests of the logic.
#ifndef PLUMO_RECEIVER_VIDEO_VIDEO_STAGE_H
#define PLUMO_RECEIVER_VIDEO_VIDEO_STAGE_H

namespace plumo {

class VideoStage {
 public:
  virtual ~VideoStage() = default;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_VIDEO_STAGE_H
