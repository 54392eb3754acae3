// Rectangle and rotation arithmetic of the video layer.
#include "receiver/video/layer_geometry.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// Checks, one table per test, the arithmetic that puts a picture on the stage: flipping a
// bottom-left rectangle into a top-left box, finding the box a picture fills before it is turned,
// fitting a picture by its aspect ratio, and placing its four corners. The tests share no state
// and need no display. The corner table brings the earlier steps together, so a mistake in turning
// or fitting can show up there as well.
TEST(LayerGeometry, BottomLeftRectanglesBecomeTopLeftStageBoxes) {
  struct Case {
    const char *name;
    VideoRect rect;
    double stage_height;
    StageBox expected;
  };
  // The top edge is the stage height less the rectangle's y and its unrounded height: 100 - 10.25
  // - 40.4 = 49.35, although the height itself is rounded to 40. A negative height counts as 0
  // before the flip, giving 100 - 5 = 95, and a box above the stage keeps its negative top.
  const Case cases[] = {
      {"whole stage", {0, 0, 1920, 1080}, 1080, {0, 0, 1920, 1080}},
      {"left half of a split", {0, 0, 960, 1080}, 1080, {0, 0, 960, 1080}},
      {"right half of a split", {960, 0, 960, 1080}, 1080, {960, 0, 960, 1080}},
      {"bottom strip", {10, 0, 100, 50}, 600, {10, 550, 100, 50}},
      {"top strip", {10, 550, 100, 50}, 600, {10, 0, 100, 50}},
      {"fractional sizes round", {0.5, 10.25, 99.6, 40.4}, 100, {0.5, 49.35, 100, 40}},
      {"above the stage", {0, 700, 100, 100}, 600, {0, -200, 100, 100}},
      {"negative sizes are empty", {5, 5, -10, -20}, 100, {5, 95, 0, 0}},
  };
  for (const Case &c : cases) {
    const StageBox box = to_stage_box(c.rect, c.stage_height);
    EXPECT_DOUBLE_EQ(box.left, c.expected.left) << c.name;
    EXPECT_DOUBLE_EQ(box.top, c.expected.top) << c.name;
    EXPECT_EQ(box.width, c.expected.width) << c.name;
    EXPECT_EQ(box.height, c.expected.height) << c.name;
  }
}

TEST(LayerGeometry, QuarterTurnsExchangeTheUnrotatedBoxSides) {
  struct Case {
    int32_t degrees;
    Size expected;
  };
  const Case cases[] = {{0, {400, 300}},    {90, {300, 400}},  {-90, {300, 400}}, {180, {400, 300}},
                        {-180, {400, 300}}, {270, {300, 400}}, {360, {400, 300}}, {-270, {300, 400}}};
  for (const Case &c : cases) EXPECT_EQ(unrotated_box({400, 300}, c.degrees), c.expected) << c.degrees;
}

TEST(LayerGeometry, AspectFitLeavesBarsOnOneAxisOnly) {
  struct Case {
    const char *name;
    Size picture, box, expected;
  };
  // The smaller of the two side ratios is the scale. For 1080x2400 in 1920x1080 that is 1080 /
  // 2400 = 0.45, so the width becomes 486. An empty picture has no ratio and must give 0x0.
  const Case cases[] = {
      {"same ratio fills", {1280, 720}, {1920, 1080}, {1920, 1080}},
      {"portrait in landscape: bars left and right", {1080, 2400}, {1920, 1080}, {486, 1080}},
      {"landscape in portrait: bars above and below", {1600, 900}, {900, 1600}, {900, 506.25}},
      {"smaller picture is scaled up", {160, 90}, {320, 320}, {320, 180}},
      {"empty picture shows nothing", {0, 0}, {320, 320}, {0, 0}},
  };
  for (const Case &c : cases) {
    const Size fitted = aspect_fit(c.picture, c.box);
    EXPECT_NEAR(fitted.width, c.expected.width, 1e-9) << c.name;
    EXPECT_NEAR(fitted.height, c.expected.height, 1e-9) << c.name;
  }
}

// Corners in device coordinates (y upwards) of the picture's top-left,
// top-right, bottom-left and bottom-right.
TEST(LayerGeometry, PictureCornersTurnCounterClockwiseAboutTheCentre) {
  struct Case {
    const char *name;
    Size layer, picture;
    int32_t degrees;
    std::array<Point, 4> expected;
  };
  // Turning happens in layer units, before scaling to the -1..1 range. In the first quarter turn
  // the top-left corner (-50, 25) goes to (-25, -50), and dividing by the half sides 100 and 50
  // gives (-0.25, -1).
  const Case cases[] = {
      {"upright, filling", {200, 100}, {20, 10}, 0, {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}},
      {"upright, bars left and right", {200, 100}, {10, 10}, 0, {{{-0.5, 1}, {0.5, 1}, {-0.5, -1}, {0.5, -1}}}},
      // Turned a quarter counter-clockwise, the picture's top edge runs down
      // the left side; its unrotated box is 100x200, filled by 100x50.
      {"quarter turn counter-clockwise", {200, 100}, {20, 10}, 90, {{{-0.25, -1}, {-0.25, 1}, {0.25, -1}, {0.25, 1}}}},
      {"quarter turn clockwise", {200, 100}, {20, 10}, -90, {{{0.25, 1}, {0.25, -1}, {-0.25, 1}, {-0.25, -1}}}},
      {"upside down", {200, 100}, {20, 10}, 180, {{{1, -1}, {-1, -1}, {1, 1}, {-1, 1}}}},
      {"portrait picture turned to fill a landscape layer",
       {200, 100},
       {10, 20},
       90,
       {{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}}},
  };
  for (const Case &c : cases) {
    const std::array<Point, 4> corners = picture_corners(c.layer, c.picture, c.degrees);
    // Corners are compared by index, so a mirrored picture fails even when it covers the same
    // area.
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(corners[i].x, c.expected[i].x, 1e-9) << c.name << " corner " << i;
      EXPECT_NEAR(corners[i].y, c.expected[i].y, 1e-9) << c.name << " corner " << i;
    }
  }
}

TEST(LayerGeometry, DescribesRectanglesForTheLog) {
  EXPECT_EQ(describe({0, 0, 1920, 1080}), "{{0, 0}, {1920, 1080}}");
  EXPECT_EQ(describe({960.4, 12.6, 959.5, 1080}), "{{960, 13}, {960, 1080}}");
}

}  // namespace
}  // namespace plumo
