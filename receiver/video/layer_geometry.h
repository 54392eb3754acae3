// The arithmetic of placing and turning a picture, kept apart from GTK and
// GL so that it can be checked on its own.
//
// The page describes rectangles with the origin at the bottom-left of the
// window's content, y upwards; GTK places widgets from the top-left, y
// downwards. A layer fills its rectangle with black; the picture is turned
// about the rectangle's centre (positive degrees counter-clockwise on
// screen) inside a box that, turned, fills the rectangle (width and height
// exchanged for a quarter turn), and keeps its aspect ratio inside that box.
#ifndef PLUMO_RECEIVER_VIDEO_LAYER_GEOMETRY_H
#define PLUMO_RECEIVER_VIDEO_LAYER_GEOMETRY_H

#include <array>
#include <cstdint>
#include <string>

#include "receiver/video/video_rect.h"

namespace plumo {

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size &) const = default;
};

struct Point {
  double x = 0, y = 0;
};

// A widget's place on the stage: top-left corner, y downwards.
struct StageBox {
  double left = 0, top = 0;
  int width = 0, height = 0;
  bool operator==(const StageBox &) const = default;
};

// The stage box of `rect` on a stage `stage_height` high. Sizes are rounded
// to whole pixels; negative sizes count as 0.
StageBox to_stage_box(const VideoRect &rect, double stage_height);

// The size of the box that, turned by `degrees`, fills a rectangle of `size`:
// width and height exchanged when the angle is nearest an odd quarter turn.
Size unrotated_box(Size size, int32_t degrees);

// The largest size with the aspect ratio of `picture` that fits in `box`
// (nothing for an empty picture).
Size aspect_fit(Size picture, Size box);

// Corners of the picture drawn in a layer of `layer` size, in the layer's
// normalised device coordinates (-1..1, y upwards), in the order top-left,
// top-right, bottom-left, bottom-right of the picture itself.
std::array<Point, 4> picture_corners(Size layer, Size picture, int32_t degrees);

// The rectangle as "{{x, y}, {width, height}}", for log lines.
std::string describe(const VideoRect &rect);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_LAYER_GEOMETRY_H
