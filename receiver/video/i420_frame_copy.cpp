/*
 * Repacks a picture's three planes into one block of memory, Y then U then V, and describes the
 * result with a view that points into it. The source is read only once its planes and strides have
 * passed the check.
 */
#include "receiver/video/i420_frame_copy.h"

#include <cstring>

namespace plumo {
namespace {

void copy_plane(const uint8_t *source, int source_stride, uint8_t *target, int width, int height) {
  for (int row = 0; row < height; ++row) {
    std::memcpy(target + static_cast<size_t>(row) * width, source + static_cast<size_t>(row) * source_stride,
                static_cast<size_t>(width));
  }
}

}  // namespace

bool I420FrameCopy::assign(const I420FrameView &frame) {
  if (!has_readable_planes(frame)) return false;
  const int chroma_width = (frame.width + 1) / 2, chroma_height = (frame.height + 1) / 2;
  const size_t luma_bytes = static_cast<size_t>(frame.width) * frame.height;
  const size_t chroma_bytes = static_cast<size_t>(chroma_width) * chroma_height;
  // Resizing can move the storage, so the plane pointers are taken after it. A 5x3 picture needs
  // 15 + 2 * 6 = 27 bytes.
  planes_.resize(luma_bytes + 2 * chroma_bytes);
  uint8_t *y = planes_.data(), *u = y + luma_bytes, *v = u + chroma_bytes;
  copy_plane(frame.y, frame.stride_y, y, frame.width, frame.height);
  copy_plane(frame.u, frame.stride_u, u, chroma_width, chroma_height);
  copy_plane(frame.v, frame.stride_v, v, chroma_width, chroma_height);
  // The strides become the packed row widths, not the source's.
  view_ = I420FrameView{frame.width,       frame.height,      y, u, v, frame.width, chroma_width, chroma_width,
                        frame.colorimetry, frame.timestamp_ns};
  return true;
}

}  // namespace plumo
