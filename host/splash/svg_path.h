// The outline of an SVG path (its `d` attribute) as moves, straight lines and
// arcs given by their centre, the form a drawing library without SVG's path
// syntax (cairo) draws directly. The host draws the brand mark from the same
// path the page draws, so the two cannot drift apart. Only the commands a
// mark of lines and arcs needs are read (M, L, H, V, A, Z, absolute and
// relative); a path with any other command is refused as a whole rather than
// drawn wrongly.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace plumo {

struct PathStep {
  enum class Kind { Move, Line, Arc, Close };
  Kind kind = Kind::Move;
  // Move and Line: the point reached.
  double x = 0, y = 0;
  // Arc: an ellipse of radii rx, ry about (centre_x, centre_y) turned by
  // `rotation`, walked from `start_angle` through `sweep` (radians, positive
  // towards increasing angles, as cairo_arc draws them).
  double centre_x = 0, centre_y = 0, rx = 0, ry = 0, rotation = 0, start_angle = 0, sweep = 0;
};

std::optional<std::vector<PathStep>> read_svg_path(std::string_view d);

}  // namespace plumo
