// I420 -> NV12 conversion; see nv12_frame.h.
#include "receiver/video/nv12_frame.h"

#include <cstring>

namespace plumo {
namespace {

// Checked before anything is allocated or read, so the sizes computed from an accepted frame stay
// bounded.
bool is_convertible(const I420FrameView &frame) {
  return has_readable_planes(frame) && frame.width <= kMaxFrameSide && frame.height <= kMaxFrameSide;
}

}  // namespace

std::unique_ptr<Nv12Frame> convert_i420_to_nv12(const I420FrameView &frame) {
  const int chroma_width = (frame.width + 1) / 2;
  const int chroma_height = (frame.height + 1) / 2;
  if (!is_convertible(frame)) return nullptr;

  auto nv12 = std::make_unique<Nv12Frame>();
  nv12->width = frame.width;
  nv12->height = frame.height;
  nv12->chroma_width = chroma_width;
  nv12->chroma_height = chroma_height;
  nv12->colorimetry = frame.colorimetry;
  nv12->timestamp_ns = frame.timestamp_ns;
  // Both planes are left uninitialised because the loops below write every byte: packed rows have
  // no padding.
  nv12->luma = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(frame.width) * frame.height);
  // chroma_stride() reads chroma_width, which must be set by now. A 5x3 picture has 2 rows of 3
  // pairs, 12 bytes.
  nv12->chroma = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(nv12->chroma_stride()) * chroma_height);

  const uint8_t *source_row = frame.y;
  uint8_t *luma_row = nv12->luma.get();
  for (int row = 0; row < frame.height; ++row) {
    // Copies only the visible width, leaving out any padding the source stride adds.
    std::memcpy(luma_row, source_row, static_cast<size_t>(frame.width));
    source_row += frame.stride_y;
    luma_row += nv12->luma_stride();
  }

  const uint8_t *cb_row = frame.u;
  const uint8_t *cr_row = frame.v;
  uint8_t *chroma_row = nv12->chroma.get();
  for (int row = 0; row < chroma_height; ++row) {
    for (int pair = 0; pair < chroma_width; ++pair) {
      // NV12 puts Cb first in each pair; swapping the two would exchange the colour differences.
      chroma_row[2 * pair] = cb_row[pair];
      chroma_row[2 * pair + 1] = cr_row[pair];
    }
    // The two source planes may have different strides, so each pointer advances by its own.
    cb_row += frame.stride_u;
    cr_row += frame.stride_v;
    chroma_row += nv12->chroma_stride();
  }
  return nv12;
}

}  // namespace plumo
