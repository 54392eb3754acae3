// A decoded picture's planes copied out of the decoder's buffer, for a frame
// that must outlive the call that handed it over (a view's planes are only
// valid during that call). The planes are packed, and the memory is kept from
// frame to frame: it grows only when the size does, so a copy reused for each
// frame allocates nothing once the stream's size is known.
#ifndef PLUMO_RECEIVER_VIDEO_I420_FRAME_COPY_H
#define PLUMO_RECEIVER_VIDEO_I420_FRAME_COPY_H

#include <cstdint>
#include <vector>

#include "receiver/video/i420_frame.h"

namespace plumo {

class I420FrameCopy {
 public:
  // Copies `frame`'s planes and keeps its size, colorimetry and timestamp;
  // false (and the copy unchanged) when its planes are unreadable.
  bool assign(const I420FrameView &frame);
  // The copy, valid until the next assign; a view with null planes before
  // the first.
  const I420FrameView &view() const { return view_; }

 private:
  I420FrameView view_{};
  std::vector<uint8_t> planes_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_I420_FRAME_COPY_H
