// Reads an SVG path into drawable steps; see svg_path.h. Arcs are turned from
// SVG's end-point form into centre form as the W3C SVG implementation
// notes (F.6.5, F.6.6) describe.
#include "host/splash/svg_path.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace plumo {

namespace {

// A cursor over the path text. The reading methods skip separators first and move at_ past what
// they take, so the order of calls decides what each value means.
class PathReader {
 public:
  explicit PathReader(std::string_view text) : text_(text) {}

  // Skips white space and commas; true when text is left.
  bool more() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == ',' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
    return at_ < text_.size();
  }

  bool number_next() {
    if (!more()) return false;
    const char c = text_[at_];
    // Judges by the first character only; number can still fail, for instance on a lone "-".
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }

  // The command letter next, or 0 when a number comes next.
  char command() {
    if (!more() || number_next()) return 0;
    return text_[at_++];
  }

  std::optional<double> number() {
    if (!number_next()) return std::nullopt;
    // std::from_chars does not accept a leading plus sign, though SVG does.
    if (text_[at_] == '+') ++at_;
    double value = 0;
    // Reading stops where the number can go no further, so "10-5" gives 10 and then -5, and
    // "1.5.5" gives 1.5 and then .5.
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
    if (error != std::errc()) return std::nullopt;
    at_ = static_cast<size_t>(end - text_.data());
    return value;
  }

  // An arc's flag: one digit, which may touch what follows ("a1 1 0 1010 0").
  std::optional<bool> flag() {
    // Taking a single character matters: in "1010 0" the two flags are 1 and 0 and the next number
    // is 10, where number would have taken 1010.
    if (!more() || (text_[at_] != '0' && text_[at_] != '1')) return std::nullopt;
    return text_[at_++] == '1';
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

double angle_between(double ux, double uy, double vx, double vy) {
  // The signed angle from u to v, from -pi to pi, using the cross and dot products; the vectors
  // need not have unit length.
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// The arc from (x1, y1) to (x2, y2) in centre form; a line when a radius is 0.
PathStep arc_step(double x1, double y1, double rx, double ry, double rotation_degrees, bool large, bool sweep,
                  double x2, double y2) {
  if (rx == 0 || ry == 0) return {PathStep::Kind::Line, x2, y2};
  rx = std::abs(rx);
  ry = std::abs(ry);
  const double phi = rotation_degrees * std::numbers::pi / 180;
  const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  // Half the chord, turned into the ellipse's own axes so that the rotation drops out of the steps
  // up to the centre.
  const double x1p = cos_phi * dx + sin_phi * dy, y1p = -sin_phi * dx + cos_phi * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // The radii are too small to span the two points, so both grow by the same factor until they
  // just do. For (0, 0) to (10, 0) with radii 3, lambda is 25/9 and the radii become 5.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // Rounding can take the numerator just below zero after the radii have grown, hence the max. The
  // denominator is zero only when both end points coincide, which the caller rules out.
  double coefficient = std::sqrt(std::max(0.0, numerator / denominator));
  // Two ellipses fit the points, and the flags pick one. From (10, 0) to (0, 10) with radii 10,
  // large off and sweep on, the coefficient stays 1 and the centre is (0, 0); with both off it is
  // -1 and the centre is (10, 10).
  if (large == sweep) coefficient = -coefficient;
  const double cxp = coefficient * rx * y1p / ry, cyp = -coefficient * ry * x1p / rx;

  PathStep step{PathStep::Kind::Arc};
  step.centre_x = cos_phi * cxp - sin_phi * cyp + (x1 + x2) / 2;
  step.centre_y = sin_phi * cxp + cos_phi * cyp + (y1 + y2) / 2;
  step.rx = rx;
  step.ry = ry;
  step.rotation = phi;
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry, vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  step.start_angle = angle_between(1, 0, ux, uy);
  double delta = angle_between(ux, uy, vx, vy);
  // angle_between gives the shorter way round, so a full turn is added or taken away when its sign
  // disagrees with the sweep flag. With large and sweep both on, the arc above gets -pi/2, which
  // becomes 3pi/2.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  step.sweep = delta;
  step.x = x2;
  step.y = y2;
  return step;
}

}  // namespace

std::optional<std::vector<PathStep>> read_svg_path(std::string_view d) {
  PathReader reader(d);
  std::vector<PathStep> steps;
  double x = 0, y = 0, start_x = 0, start_y = 0;
  char command = 0;  // none yet, or none that takes further numbers
  while (reader.more()) {
    // Without a new letter the last command stays in force, so "L1 2 3 4" draws two lines.
    if (!reader.number_next()) command = reader.command();
    if (command == 0) return std::nullopt;  // numbers with no command to belong to
    const bool relative = command >= 'a' && command <= 'z';
    const double base_x = relative ? x : 0, base_y = relative ? y : 0;
    switch (command) {
      case 'M':
      case 'm':
      case 'L':
      case 'l': {
        const auto to_x = reader.number(), to_y = reader.number();
        if (!to_x || !to_y) return std::nullopt;
        x = base_x + *to_x;
        y = base_y + *to_y;
        const bool move = command == 'M' || command == 'm';
        steps.push_back({move ? PathStep::Kind::Move : PathStep::Kind::Line, x, y});
        if (move) {
          start_x = x;
          start_y = y;
          // So "M4 64 10 64" moves to (4, 64) and then draws a line to (10, 64).
          command = relative ? 'l' : 'L';  // numbers that follow a move draw lines
        }
        break;
      }
      case 'H':
      case 'h':
      case 'V':
      case 'v': {
        const auto to = reader.number();
        if (!to) return std::nullopt;
        if (command == 'H' || command == 'h') {
          x = base_x + *to;
        } else {
          y = base_y + *to;
        }
        steps.push_back({PathStep::Kind::Line, x, y});
        break;
      }
      case 'A':
      case 'a': {
        // These reads must stay in this order, since each takes the next piece of text. Any
        // missing value refuses the whole path.
        const auto rx = reader.number(), ry = reader.number(), rotation = reader.number();
        const auto large = reader.flag(), sweep = reader.flag();
        const auto to_x = reader.number(), to_y = reader.number();
        if (!rx || !ry || !rotation || !large || !sweep || !to_x || !to_y) return std::nullopt;
        const double end_x = base_x + *to_x, end_y = base_y + *to_y;
        // An arc that ends where it starts draws nothing and would divide zero by zero in
        // arc_step, so it is left out.
        if (end_x != x || end_y != y) {
          steps.push_back(arc_step(x, y, *rx, *ry, *rotation, *large, *sweep, end_x, end_y));
        }
        x = end_x;
        y = end_y;
        break;
      }
      case 'Z':
      case 'z':
        steps.push_back({PathStep::Kind::Close, start_x, start_y});
        // Closing returns the current point to the start of the subpath, so a relative command
        // that follows counts from there.
        x = start_x;
        y = start_y;
        command = 0;
        break;
      default:
        // Other letters, curves such as C and Q among them, refuse the whole path, so no partial
        // outline is returned.
        return std::nullopt;
    }
  }
  return steps;
}

}  // namespace plumo
