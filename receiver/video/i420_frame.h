// A borrowed view of one decoded picture in planar I420 (8-bit 4:2:0: a full
// size luma plane, then Cb and Cr planes of half width and half height,
// rounded up), with the colorimetry its values were encoded in. It is how
// decoded frames reach the video layer: the decoder's own buffer type stays
// with the WebRTC code, and the layer reads only these plain pointers and
// strides. The view owns nothing; the planes must stay
// valid for the duration of the call that receives the view. The timestamp
// is the WebRTC stack's own, handed back when the picture reaches the screen.
#ifndef PLUMO_RECEIVER_VIDEO_I420_FRAME_H
#define PLUMO_RECEIVER_VIDEO_I420_FRAME_H

#include <cstdint>
#include <optional>

#include "receiver/video/video_colorimetry.h"

namespace plumo {

struct I420FrameView {
  int width, height;
  const uint8_t *y, *u, *v;
  int stride_y, stride_u, stride_v;
  VideoColorimetry colorimetry{};
  std::optional<int64_t> timestamp_ns;
};

// Whether a view's planes can be read as it describes them: all three given,
// at least one pixel, and no row longer than its plane's stride. Every
// reader of a view checks this first.
inline bool has_readable_planes(const I420FrameView &frame) {
  if (!frame.y || !frame.u || !frame.v || frame.width < 1 || frame.height < 1) return false;
  const int chroma_width = (frame.width + 1) / 2;
  return frame.stride_y >= frame.width && frame.stride_u >= chroma_width && frame.stride_v >= chroma_width;
}

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_I420_FRAME_H
