// Y'CbCr -> R'G'B' coefficients for each matrix and range, checked on the
// byte values that encoders produce for white, black and the primaries.
#include "receiver/video/video_colorimetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace plumo {
namespace {

using Matrix = VideoColorimetry::Matrix;
using Range = VideoColorimetry::Range;

// Applies the offsets and matrix from yuv_to_rgb to known byte triples and compares the result
// with the expected colour. The same three-integer struct carries Y'CbCr into convert and R'G'B'
// out of it.
struct Bytes {
  int a, b, c;
};

Bytes convert(const VideoColorimetry &colorimetry, Bytes yuv) {
  const YuvToRgb m = yuv_to_rgb(colorimetry);
  // Bytes are scaled to 0..1 first, because the offsets are subtracted on that scale.
  const double in[3] = {yuv.a / 255.0 - m.offset[0], yuv.b / 255.0 - m.offset[1], yuv.c / 255.0 - m.offset[2]};
  int out[3];
  for (int row = 0; row < 3; ++row) {
    double value = 0;
    // The matrix is stored column by column: output row 0 reads entries 0, 3 and 6.
    for (int column = 0; column < 3; ++column) value += m.matrix[column * 3 + row] * in[column];
    // Clamping comes before scaling back, so a sum slightly outside 0..1 still ends as a byte from
    // 0 to 255.
    out[row] = static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  }
  return Bytes{out[0], out[1], out[2]};
}

struct Case {
  const char *what;
  VideoColorimetry colorimetry;
  Bytes yuv, rgb;
};

TEST(VideoColorimetry, KnownColoursComeOutRightForEachMatrixAndRange) {
  const Case cases[] = {
      {"limited BT.709 white", {Matrix::Bt709, Range::Limited}, {235, 128, 128}, {255, 255, 255}},
      {"limited BT.709 black", {Matrix::Bt709, Range::Limited}, {16, 128, 128}, {0, 0, 0}},
      {"limited BT.709 red", {Matrix::Bt709, Range::Limited}, {63, 102, 240}, {255, 0, 0}},
      {"limited BT.709 blue", {Matrix::Bt709, Range::Limited}, {32, 240, 118}, {0, 0, 255}},
      {"limited BT.601 red", {Matrix::Bt601, Range::Limited}, {81, 90, 240}, {255, 0, 0}},
      {"limited BT.601 green", {Matrix::Bt601, Range::Limited}, {145, 54, 34}, {0, 255, 0}},
      {"full BT.601 white", {Matrix::Bt601, Range::Full}, {255, 128, 128}, {255, 255, 255}},
      {"full BT.601 red", {Matrix::Bt601, Range::Full}, {76, 85, 255}, {255, 0, 0}},
      {"full BT.709 green", {Matrix::Bt709, Range::Full}, {182, 30, 12}, {0, 255, 0}},
      {"limited BT.2020 red", {Matrix::Bt2020, Range::Limited}, {74, 97, 240}, {255, 0, 0}},
  };
  // Input bytes are already rounded, so exact results cannot be expected. In full-range BT.601 one
  // step of Cr moves red by about 1.4, which the tolerance of 2 covers.
  for (const Case &c : cases) {
    const Bytes rgb = convert(c.colorimetry, c.yuv);
    EXPECT_NEAR(rgb.a, c.rgb.a, 2) << c.what;
    EXPECT_NEAR(rgb.b, c.rgb.b, 2) << c.what;
    EXPECT_NEAR(rgb.c, c.rgb.c, 2) << c.what;
  }
}

}  // namespace
}  // namespace plumo
