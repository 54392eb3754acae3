// Y'CbCr -> R'G'B' coefficients; see video_colorimetry.h.
#include "receiver/video/video_colorimetry.h"

namespace plumo {
namespace {

struct LumaWeights {
  double red, blue;  // Kr and Kb; green is what is left
};

LumaWeights weights_of(VideoColorimetry::Matrix matrix) {
  switch (matrix) {
    case VideoColorimetry::Matrix::Bt709:
      return {0.2126, 0.0722};
    case VideoColorimetry::Matrix::Bt2020:
      return {0.2627, 0.0593};
    case VideoColorimetry::Matrix::Bt601:
      break;
  }
  return {0.299, 0.114};
}

}  // namespace

YuvToRgb yuv_to_rgb(const VideoColorimetry &colorimetry) {
  const auto [kr, kb] = weights_of(colorimetry.matrix);
  const double kg = 1.0 - kr - kb;
  const bool limited = colorimetry.range == VideoColorimetry::Range::Limited;
  // Stretch limited-range values back to full range before the matrix.
  const double luma_scale = limited ? 255.0 / 219.0 : 1.0;
  const double chroma_scale = limited ? 255.0 / 224.0 : 1.0;
  const double cr_to_red = 2.0 * (1.0 - kr) * chroma_scale;
  const double cb_to_blue = 2.0 * (1.0 - kb) * chroma_scale;
  const double cb_to_green = -2.0 * (1.0 - kb) * kb / kg * chroma_scale;
  const double cr_to_green = -2.0 * (1.0 - kr) * kr / kg * chroma_scale;
  const auto f = [](double value) { return static_cast<float>(value); };
  return YuvToRgb{
      .matrix = {f(luma_scale), f(luma_scale), f(luma_scale),  // column of Y'
                 0.0f, f(cb_to_green), f(cb_to_blue),          // column of Cb
                 f(cr_to_red), f(cr_to_green), 0.0f},          // column of Cr
      .offset = {limited ? 16.0f / 255.0f : 0.0f, 128.0f / 255.0f, 128.0f / 255.0f},
  };
}

}  // namespace plumo
