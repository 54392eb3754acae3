// The mark's path read into steps the host draws with cairo: arcs in centre
// form that really end where the path says, every command form the reader
// takes, and paths it refuses rather than draw wrongly.
#include "host/splash/svg_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace plumo {
namespace {

using Kind = PathStep::Kind;
constexpr double kPi = std::numbers::pi;

// Where an arc step ends, from its centre form.
std::pair<double, double> arc_end(const PathStep& arc) {
  const double angle = arc.start_angle + arc.sweep;
  const double x = arc.rx * std::cos(angle), y = arc.ry * std::sin(angle);
  return {arc.centre_x + x * std::cos(arc.rotation) - y * std::sin(arc.rotation),
          arc.centre_y + x * std::sin(arc.rotation) + y * std::cos(arc.rotation)};
}

TEST(SvgPath, ReadsTheMarkAsTwoRingsOfHalfCirclesAndATriangle) {
  const auto steps = read_svg_path(
      "M4 64a60 60 0 1 0 120 0a60 60 0 1 0 -120 0ZM16 64a48 48 0 1 0 96 0a48 48 0 1 0 -96 0ZM52 40L92 64L52 88Z");
  ASSERT_TRUE(steps);
  const Kind kinds[] = {Kind::Move, Kind::Arc,   Kind::Arc,  Kind::Close, Kind::Move, Kind::Arc,
                        Kind::Arc,  Kind::Close, Kind::Move, Kind::Line,  Kind::Line, Kind::Close};
  ASSERT_EQ(steps->size(), std::size(kinds));
  for (size_t i = 0; i < steps->size(); ++i) EXPECT_EQ((*steps)[i].kind, kinds[i]) << i;
  for (size_t i : {1u, 2u, 5u, 6u}) {
    const PathStep& arc = (*steps)[i];
    EXPECT_NEAR(arc.centre_x, 64, 1e-9) << i;
    EXPECT_NEAR(arc.centre_y, 64, 1e-9) << i;
    EXPECT_NEAR(arc.rx, i < 4 ? 60 : 48, 1e-9) << i;
    EXPECT_NEAR(arc.sweep, -kPi, 1e-9) << i;  // sweep flag 0: towards decreasing angles
    const auto [x, y] = arc_end(arc);
    EXPECT_NEAR(x, arc.x, 1e-9) << i;
    EXPECT_NEAR(y, arc.y, 1e-9) << i;
  }
  EXPECT_EQ((*steps)[11].x, 52);  // a close returns to the triangle's first corner
  EXPECT_EQ((*steps)[11].y, 40);
}

TEST(SvgPath, TurnsArcsIntoCentreFormWhateverTheirFlags) {
  const struct {
    const char* path;
    double centre_x, centre_y, rx, ry, start_angle, sweep;
  } cases[] = {
      {"M0 0A10 10 0 0 1 10 10", 0, 10, 10, 10, -kPi / 2, kPi / 2},
      {"M0 0A10 10 0 0 0 10 10", 10, 0, 10, 10, kPi, -kPi / 2},
      {"M0 0A10 10 0 1 0 10 10", 0, 10, 10, 10, -kPi / 2, -3 * kPi / 2},
      {"M0 0a10 10 0 1 1 10 10", 10, 0, 10, 10, kPi, 3 * kPi / 2},
      // Radii too small for the end points grow until they reach.
      {"M0 0A1 1 0 0 1 20 0", 10, 0, 10, 10, kPi, kPi},
      // An ellipse turned a quarter: its long axis stands upright.
      {"M0 0A20 10 90 0 1 0 40", 0, 20, 20, 10, kPi, kPi},
  };
  for (const auto& c : cases) {
    const auto steps = read_svg_path(c.path);
    ASSERT_TRUE(steps && steps->size() == 2) << c.path;
    const PathStep& arc = (*steps)[1];
    EXPECT_EQ(arc.kind, Kind::Arc) << c.path;
    EXPECT_NEAR(arc.centre_x, c.centre_x, 1e-9) << c.path;
    EXPECT_NEAR(arc.centre_y, c.centre_y, 1e-9) << c.path;
    EXPECT_NEAR(arc.rx, c.rx, 1e-9) << c.path;
    EXPECT_NEAR(arc.ry, c.ry, 1e-9) << c.path;
    EXPECT_NEAR(std::remainder(arc.start_angle - c.start_angle, 2 * kPi), 0, 1e-9) << c.path;
    EXPECT_NEAR(arc.sweep, c.sweep, 1e-9) << c.path;
    const auto [x, y] = arc_end(arc);
    EXPECT_NEAR(x, arc.x, 1e-9) << c.path;
    EXPECT_NEAR(y, arc.y, 1e-9) << c.path;
  }
}

TEST(SvgPath, ReadsEveryLineFormAndRefusesWhatItCannotDraw) {
  // Relative and absolute moves and lines, a move's extra pairs as lines,
  // horizontal and vertical lines, separators of every kind, signs and
  // fractions run together.
  const auto steps = read_svg_path("m1,2 3 4\tH10v-2.5l+1-.5\nL0 0z");
  ASSERT_TRUE(steps);
  const double expected[][2] = {{1, 2}, {4, 6}, {10, 6}, {10, 3.5}, {11, 3}, {0, 0}, {1, 2}};
  ASSERT_EQ(steps->size(), std::size(expected));
  for (size_t i = 0; i < steps->size(); ++i) {
    EXPECT_EQ((*steps)[i].x, expected[i][0]) << i;
    EXPECT_EQ((*steps)[i].y, expected[i][1]) << i;
  }
  // A zero radius is a straight line; an arc to where it starts draws nothing.
  const auto flat = read_svg_path("M0 0A0 5 0 0 1 4 4A5 5 0 0 1 4 4");
  ASSERT_TRUE(flat);
  ASSERT_EQ(flat->size(), 2u);
  EXPECT_EQ((*flat)[1].kind, Kind::Line);

  for (const char* refused :
       {"M0 0C1 1 2 2 3 3", "M0 0Q1 1 2 2", "1 2", "M0", "M0 0A5 5 0 2 1 4 4", "M0 0Z 4 4", "M0 0L1 x"}) {
    EXPECT_FALSE(read_svg_path(refused)) << refused;
  }
}

}  // namespace
}  // namespace plumo
