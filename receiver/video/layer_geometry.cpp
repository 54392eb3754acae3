// Placement and rotation arithmetic; see layer_geometry.h.
#include "receiver/video/layer_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace plumo {

// The y axis flips here, and the top edge uses the clamped height: on a stage 600 high, y 100 and
// height 200 give top 300, while a height of -50 counts as 0 and gives top 500.
StageBox to_stage_box(const VideoRect &rect, double stage_height) {
  const double height = std::max(rect.height, 0.0);
  return StageBox{
      .left = rect.x,
      .top = stage_height - (rect.y + height),
      .width = static_cast<int>(std::lround(std::max(rect.width, 0.0))),
      .height = static_cast<int>(std::lround(height)),
  };
}

Size unrotated_box(Size size, int32_t degrees) {
  // lround takes halves away from zero, so 44 degrees gives 0 turns and 45 gives 1. For -90 the
  // remainder is -1, which is why the test is against 0 and not 1.
  const long quarter_turns = std::lround(degrees / 90.0);
  if (quarter_turns % 2 != 0) return Size{size.height, size.width};
  return size;
}

Size aspect_fit(Size picture, Size box) {
  // Keeps the divisions below away from zero.
  if (picture.width <= 0 || picture.height <= 0) return Size{};
  // The tighter side decides: 1920x1080 in a 960x960 box scales by min(0.5, 0.89) and becomes
  // 960x540.
  const double scale = std::min(box.width / picture.width, box.height / picture.height);
  return Size{picture.width * scale, picture.height * scale};
}

std::array<Point, 4> picture_corners(Size layer, Size picture, int32_t degrees) {
  const Size shown = aspect_fit(picture, unrotated_box(layer, degrees));
  const double half_width = shown.width / 2, half_height = shown.height / 2;
  const std::array<Point, 4> unturned = {
      Point{-half_width, half_height},
      Point{half_width, half_height},
      Point{-half_width, -half_height},
      Point{half_width, -half_height},
  };
  // The turn uses the exact angle; only the choice of box rounds to quarter turns.
  const double radians = degrees * std::numbers::pi / 180.0;
  const double cosine = std::cos(radians), sine = std::sin(radians);
  std::array<Point, 4> corners;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Point &p = unturned[i];
    const double x = p.x * cosine - p.y * sine;
    const double y = p.x * sine + p.y * cosine;
    // Dividing by half the layer comes after the turn, because turning normalised coordinates
    // would skew the picture in a layer that is not square. A layer without width or height gives
    // 0.
    corners[i] = Point{layer.width > 0 ? x / (layer.width / 2) : 0, layer.height > 0 ? y / (layer.height / 2) : 0};
  }
  return corners;
}

std::string describe(const VideoRect &rect) {
  char text[128];
  std::snprintf(text, sizeof text, "{{%.0f, %.0f}, {%.0f, %.0f}}", rect.x, rect.y, rect.width, rect.height);
  return text;
}

}  // namespace plumo
