// A rectangle in the window's content coordinates (logical pixels), origin at
// the bottom-left corner, y growing upwards: the form in which the page and the
// host describe where a video goes.
#ifndef PLUMO_RECEIVER_VIDEO_VIDEO_RECT_H
#define PLUMO_RECEIVER_VIDEO_VIDEO_RECT_H

namespace plumo {

struct VideoRect {
  double x = 0, y = 0, width = 0, height = 0;

  bool operator==(const VideoRect &) const = default;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_VIDEO_RECT_H
