// Turns a decoded I420 picture into the 32-bit pixels a software display path
// puts on screen: converted to BGRx (alpha byte 255) and scaled once, straight
// to the layer's on-screen size, aspect-fitted with black bars and turned by
// the layer's quarter turns. GStreamer's video converter does the colour
// arithmetic and the scaling with SIMD code and a few threads; the picture's
// own colorimetry (matrix and range) picks the coefficients.
//
// No pixel memory is allocated per frame: the caller provides the target, and
// the converter (and, for a turned picture, its scratch image) is rebuilt only
// when the input size, the colorimetry, the target size or the turn changes.
// One thread at a time.
#ifndef PLUMO_RECEIVER_VIDEO_FRAME_CONVERTER_H
#define PLUMO_RECEIVER_VIDEO_FRAME_CONVERTER_H

#include <cstdint>
#include <memory>

#include "receiver/video/i420_frame.h"

namespace plumo {

// Caller-owned 32-bit pixels, B, G, R, X bytes in memory order.
struct BgrxImageView {
  uint8_t *pixels;
  int width, height;
  int stride;  // bytes per row
};

// Quarter turns counter-clockwise (0..3) nearest to `degrees`.
int quarter_turns_of(int32_t degrees);

class FrameConverter {
 public:
  FrameConverter();
  ~FrameConverter();
  FrameConverter(const FrameConverter &) = delete;
  FrameConverter &operator=(const FrameConverter &) = delete;

  // Fills all of `target`: the picture turned by `quarter_turns`
  // counter-clockwise, the largest size with its aspect ratio that fits,
  // centred, and black around it. Returns false (target untouched) for a
  // frame without planes or with strides shorter than its rows.
  bool convert(const I420FrameView &frame, int quarter_turns, const BgrxImageView &target);

 private:
  struct Setup;
  std::unique_ptr<Setup> setup_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_FRAME_CONVERTER_H
