// The page splash's mark position; see splash_layout.h.
#include "host/splash/splash_layout.h"

#include <algorithm>

namespace plumo {

namespace {

constexpr double kRootFontPixels = 16;  // what rem means in the page

}  // namespace

SquareBox splash_mark_box(double width, double height) {
  const double mark = std::clamp(0.18 * width, 160.0, 280.0);
  const double gap = std::clamp(0.02 * height, 0.5 * kRootFontPixels, 1.5 * kRootFontPixels);
  const double spinner_row = std::clamp(0.12 * height, 48.0, 150.0);
  return {(width - mark) / 2, (height - (mark + gap + spinner_row)) / 2, mark};
}

}  // namespace plumo
