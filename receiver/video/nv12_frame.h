// A picture in bi-planar 4:2:0 (NV12), the form the video layer keeps and
// uploads: a full-size luma plane, then one plane of interleaved Cb/Cr pairs
// at half width and half height (rounded up, as in I420). Rows are packed:
// the luma stride is the width, the chroma stride two bytes per pair.
//
// Conversion copies luma rows whole and interleaves chroma row by row; it runs
// on the streaming thread, so the main thread only uploads.
#ifndef PLUMO_RECEIVER_VIDEO_NV12_FRAME_H
#define PLUMO_RECEIVER_VIDEO_NV12_FRAME_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "receiver/video/i420_frame.h"

namespace plumo {

struct Nv12Frame {
  int width = 0, height = 0;
  int chroma_width = 0, chroma_height = 0;  // in Cb/Cr pairs and rows
  std::unique_ptr<uint8_t[]> luma;          // height rows of width bytes
  std::unique_ptr<uint8_t[]> chroma;        // chroma_height rows of 2 * chroma_width bytes
  VideoColorimetry colorimetry;             // as the source frame's
  std::optional<int64_t> timestamp_ns;      // as the source frame's

  int luma_stride() const { return width; }
  int chroma_stride() const { return 2 * chroma_width; }
};

// The largest picture side accepted, far above any phone's screen; it keeps a
// corrupt size from turning into a huge allocation.
inline constexpr int kMaxFrameSide = 8192;

// Converts `frame`, or returns null when it has no planes, a size outside
// 1..kMaxFrameSide or strides shorter than its rows.
std::unique_ptr<Nv12Frame> convert_i420_to_nv12(const I420FrameView &frame);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_NV12_FRAME_H
