// How a decoded picture's Y'CbCr values map to R'G'B': the matrix the sender
// used (BT.601 for standard definition, BT.709 for HD, BT.2020 for UHD) and
// whether the values span the full 0-255 range or the limited "studio" range
// (luma 16-235, chroma 16-240). Phones mostly send limited-range BT.709 at HD
// sizes; reading that as full-range BT.601 washes the picture out and shifts
// its hues, so the stream's own description travels with every frame.
#ifndef PLUMO_RECEIVER_VIDEO_VIDEO_COLORIMETRY_H
#define PLUMO_RECEIVER_VIDEO_VIDEO_COLORIMETRY_H

#include <array>

namespace plumo {

struct VideoColorimetry {
  enum class Matrix { Bt601, Bt709, Bt2020 };
  enum class Range { Limited, Full };

  // A frame that describes nothing else is taken as full-range BT.601.
  Matrix matrix = Matrix::Bt601;
  Range range = Range::Full;

  bool operator==(const VideoColorimetry &) const = default;
};

// R'G'B' = matrix * (Y'CbCr - offset), every value normalised to 0..1 (a byte
// divided by 255). The matrix is column-major, as OpenGL takes it.
struct YuvToRgb {
  std::array<float, 9> matrix;
  std::array<float, 3> offset;
};

YuvToRgb yuv_to_rgb(const VideoColorimetry &colorimetry);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_VIDEO_COLORIMETRY_H
