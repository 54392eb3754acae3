// The software display path's conversion: a known picture lands turned,
// aspect-fitted and centred in the target with black bars, in its true
// colours for each matrix and range, and one converter serves frames whose
// size, colorimetry and target change from one call to the next.
#include "receiver/video/frame_converter.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/video/test_picture.h"

namespace plumo {
namespace {

using test::Rgb;
using test::TestPicture;

// A target with padding at the end of each row, so a converter that ignores
// the stride shows up.
class Target {
 public:
  // A 160-pixel row has 640 bytes of picture and 16 of padding, a stride of 656. The 0x55 fill
  // differs from an opaque alpha of 255, so bytes that were never written can be told apart.
  Target(int width, int height) : width_(width), height_(height), stride_(width * 4 + 16) {
    pixels_.assign(static_cast<size_t>(stride_) * height, 0x55);
  }
  // The view points into `pixels_` without owning it, so the Target must outlive its use.
  BgrxImageView view() { return BgrxImageView{pixels_.data(), width_, height_, stride_}; }
  // Bytes are stored blue, green, red, so they are swapped into Rgb order here. Coordinates are
  // not range-checked.
  Rgb at(int x, int y) const {
    const uint8_t *pixel = &pixels_[static_cast<size_t>(y) * stride_ + x * 4];
    return Rgb{pixel[2], pixel[1], pixel[0]};
  }
  int alpha_at(int x, int y) const { return pixels_[static_cast<size_t>(y) * stride_ + x * 4 + 3]; }
  // Looks at the bytes from width * 4 up to the stride in every row, the last included, so a write
  // running past a row's end is found.
  bool padding_untouched() const {
    for (int row = 0; row < height_; ++row) {
      for (int byte = width_ * 4; byte < stride_; ++byte) {
        if (pixels_[static_cast<size_t>(row) * stride_ + byte] != 0x55) return false;
      }
    }
    return true;
  }

 private:
  int width_, height_, stride_;
  std::vector<uint8_t> pixels_;
};

// Each test gets a new converter, but the cases within one test share it, so anything it wrongly
// kept from the previous size, turn or colorimetry would show in the next case.
class FrameConverterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
  FrameConverter converter;
};

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The position is in target pixels, after turning and fitting, not in the source picture.
struct Probe {
  int x, y;
  Rgb colour;
};

// `turns` counts quarter turns counter-clockwise, so 3 is one quarter clockwise.
struct TurnCase {
  const char *name;
  int turns;
  int target_width, target_height;
  std::vector<Probe> probes;
};

// A 64x36 picture (red top left, green top right, blue bottom left, white
// bottom right). Unturned into 160x120 it is 160x90 between 15-pixel bars;
// turned a quarter into 120x160 it is 90x160 between 15-pixel bars.
TEST_F(FrameConverterTest, PictureLandsTurnedFittedAndCentredBetweenBlackBars) {
  const TestPicture picture = TestPicture::quadrants(64, 36);
  // The last two boxes swap which side limits the scale. Into 100x200 the picture is scaled by
  // 100/64 to about 100x56, rows 72 to 128, so y = 40 and 160 fall in the bars. Turned into
  // 300x100 it is about 56x100, columns 122 to 178, so x = 140 and 160 lie on either side of its
  // middle. In the first case (70, 16) and (90, 103) sit just inside the picture's top and bottom
  // edges, rows 15 and 104.
  const TurnCase cases[] = {
      {"unturned",
       0,
       160,
       120,
       {{40, 40, kRed},
        {120, 40, kGreen},
        {40, 80, kBlue},
        {120, 80, kWhite},
        {80, 7, kBlack},
        {80, 112, kBlack},
        {70, 16, kRed},
        {90, 103, kWhite}}},
      {"quarter turn counter-clockwise",
       1,
       120,
       160,
       {{40, 40, kGreen}, {80, 40, kWhite}, {40, 120, kRed}, {80, 120, kBlue}, {7, 80, kBlack}, {112, 80, kBlack}}},
      {"half turn",
       2,
       160,
       120,
       {{40, 40, kWhite}, {120, 40, kBlue}, {40, 80, kGreen}, {120, 80, kRed}, {80, 7, kBlack}, {80, 112, kBlack}}},
      {"quarter turn clockwise",
       3,
       120,
       160,
       {{40, 40, kBlue}, {80, 40, kRed}, {40, 120, kWhite}, {80, 120, kGreen}, {7, 80, kBlack}, {112, 80, kBlack}}},
      {"unturned into a tall box: bars above and below",
       0,
       100,
       200,
       {{25, 90, kRed}, {75, 110, kWhite}, {50, 40, kBlack}, {50, 160, kBlack}}},
      {"quarter turn into a wide box: bars left and right",
       1,
       300,
       100,
       {{140, 20, kGreen}, {160, 80, kBlue}, {50, 50, kBlack}, {250, 50, kBlack}}},
  };
  for (const TurnCase &c : cases) {
    Target target(c.target_width, c.target_height);
    ASSERT_TRUE(converter.convert(picture.view(), c.turns, target.view())) << c.name;
    for (const Probe &p : c.probes) {
      EXPECT_TRUE(test::near(target.at(p.x, p.y), p.colour, 12))
          << c.name << " at (" << p.x << ", " << p.y << "): expected " << test::to_string(p.colour) << ", found "
          << test::to_string(target.at(p.x, p.y));
    }
    // The corner lies in a bar in all six cases and the centre in the picture, so the two checks
    // cover both ways a pixel gets filled.
    EXPECT_EQ(target.alpha_at(0, 0), 255) << c.name << ": bars are opaque";
    EXPECT_EQ(target.alpha_at(c.target_width / 2, c.target_height / 2), 255) << c.name << ": the picture is opaque";
    EXPECT_TRUE(target.padding_untouched()) << c.name;
  }
}

struct ColourCase {
  const char *name;
  VideoColorimetry colorimetry;
  uint8_t y, cb, cr;
  Rgb expected;
};

TEST_F(FrameConverterTest, ColoursFollowTheFramesMatrixAndRange) {
  using M = VideoColorimetry::Matrix;
  using R = VideoColorimetry::Range;
  // Red appears under both matrices with different samples: luma is 16 + 219 * 0.2126, about 63,
  // for BT.709 and 16 + 219 * 0.299, about 81, for BT.601. Using the wrong matrix or range
  // therefore misses the expected colour; limited white at 235, read as full range, would stay 235
  // instead of reaching 255.
  const ColourCase cases[] = {
      {"limited BT.709 white", {M::Bt709, R::Limited}, 235, 128, 128, kWhite},
      {"limited BT.709 black", {M::Bt709, R::Limited}, 16, 128, 128, kBlack},
      {"limited BT.709 red", {M::Bt709, R::Limited}, 63, 102, 240, kRed},
      {"limited BT.601 red", {M::Bt601, R::Limited}, 81, 90, 240, kRed},
      {"full BT.601 white", {M::Bt601, R::Full}, 255, 128, 128, kWhite},
      {"full BT.601 blue", {M::Bt601, R::Full}, 29, 255, 107, kBlue},
  };
  for (const ColourCase &c : cases) {
    // Chroma planes have half the luma size in both directions, hence 8x8 for a 16x16 frame. The
    // frame view below points into these vectors, which live until the end of the iteration.
    const std::vector<uint8_t> y(16 * 16, c.y), cb(8 * 8, c.cb), cr(8 * 8, c.cr);
    const I420FrameView frame{16, 16, y.data(), cb.data(), cr.data(), 16, 8, 8, c.colorimetry, {}};
    // A square frame in a square target leaves no bars, and its single colour has no edges to
    // blur, which allows a tolerance of 4 instead of 12.
    Target target(32, 32);
    ASSERT_TRUE(converter.convert(frame, 0, target.view())) << c.name;
    EXPECT_TRUE(test::near(target.at(16, 16), c.expected, 4))
        << c.name << ": expected " << test::to_string(c.expected) << ", found " << test::to_string(target.at(16, 16));
  }
}

TEST_F(FrameConverterTest, FramesWithoutPlanesOrWithShortStridesAreRefusedAndLeaveTheTargetAlone) {
  const TestPicture picture = TestPicture::plain(16, 16, kRed);
  // Each copy breaks one field and shares the planes of `picture`, so a refusal has a single
  // cause. The strides are one byte short: 15 for 16 luma samples, 7 for 8 chroma samples.
  I420FrameView no_luma = picture.view();
  no_luma.y = nullptr;
  I420FrameView short_luma_rows = picture.view();
  short_luma_rows.stride_y = 15;
  I420FrameView short_chroma_rows = picture.view();
  short_chroma_rows.stride_v = 7;
  I420FrameView empty = picture.view();
  empty.width = 0;
  for (const I420FrameView &frame : {no_luma, short_luma_rows, short_chroma_rows, empty}) {
    Target target(32, 32);
    EXPECT_FALSE(converter.convert(frame, 0, target.view()));
    // The fill value must still be there; a converter that painted bars or picture before refusing
    // would have left 255.
    EXPECT_EQ(target.alpha_at(16, 16), 0x55);
  }
}

}  // namespace
}  // namespace plumo
