// The page over the direct path's frames: only tiles that hold something are
// blended, opaque and half-transparent pixels land OVER the picture where the
// page has them (the picture may sit anywhere in the window), and restoring
// gives back the bare picture.
#include "receiver/video/page_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace plumo {
namespace {

constexpr uint32_t kClear = 0x00000000, kOpaqueMagenta = 0xffff00ff, kHalfWhite = 0x80808080;
constexpr uint32_t kPictureGreen = 0xff00ff00;

// A 256x192 page (4x3 tiles) at (10, 20) of the window, clear but for an
// opaque box at page (70..80, 5..15) and a half-white box at (200..256,
// 130..192).
class PageOverlayTest : public ::testing::Test {
 protected:
  PageOverlayTest() : page_pixels(256 * 192, kClear) {
    for (int y = 5; y < 15; ++y) {
      for (int x = 70; x < 80; ++x) page_pixels[y * 256 + x] = kOpaqueMagenta;
    }
    for (int y = 130; y < 192; ++y) {
      for (int x = 200; x < 256; ++x) page_pixels[y * 256 + x] = kHalfWhite;
    }
  }
  PageImage page() const {
    return PageImage(10, 20, 256, 192, reinterpret_cast<const uint8_t *>(page_pixels.data()), 256 * 4);
  }
  std::vector<uint32_t> page_pixels;
};

// A plain green picture of its own memory.
struct GreenPicture {
  GreenPicture(int width, int height)
      : pixels(static_cast<size_t>(width) * height, kPictureGreen),
        view{reinterpret_cast<uint8_t *>(pixels.data()), width, height, width * 4} {}
  bool untouched() const {
    return std::count(pixels.begin(), pixels.end(), kPictureGreen) == static_cast<long>(pixels.size());
  }
  std::vector<uint32_t> pixels;
  BgrxImageView view;
};

TEST_F(PageOverlayTest, OnlyTilesHoldingAPixelAreMarked) {
  const PageImage image = page();
  EXPECT_FALSE(image.empty());
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      const bool expected = (column == 1 && row == 0) || (column == 3 && row == 2);
      EXPECT_EQ(image.tile_used(column, row), expected) << column << ", " << row;
    }
  }
  const std::vector<uint32_t> clear(64 * 64, kClear);
  EXPECT_TRUE(PageImage(0, 0, 64, 64, reinterpret_cast<const uint8_t *>(clear.data()), 64 * 4).empty());
}

// The part GTK draws: whole tiles around everything drawn, cut at the page's edge.
TEST_F(PageOverlayTest, DrawnAreaSpansTheUsedTilesAndStopsAtThePagesEdge) {
  std::vector<uint32_t> corner_dot(100 * 70, kClear);
  corner_dot[69 * 100 + 99] = kHalfWhite;
  const std::vector<uint32_t> clear(64 * 64, kClear);
  const struct {
    const char *page;
    PageImage image;
    PageImage::Area expected;
  } cases[] = {
      {"the fixture's two boxes", page(), {64, 0, 192, 192}},
      {"a dot in the last pixel of a 100x70 page",
       PageImage(0, 0, 100, 70, reinterpret_cast<const uint8_t *>(corner_dot.data()), 100 * 4),
       {64, 64, 36, 6}},
      {"a clear page", PageImage(0, 0, 64, 64, reinterpret_cast<const uint8_t *>(clear.data()), 64 * 4), {0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    const PageImage::Area area = c.image.drawn_area();
    EXPECT_EQ(std::vector<int>({area.x, area.y, area.width, area.height}),
              std::vector<int>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
        << c.page;
  }
}

TEST_F(PageOverlayTest, BoxesLandOverThePictureWhereverItSitsAndRestoreGivesItBack) {
  const PageImage image = page();
  // A 200x150 green picture at (50, 30) of the window: page (40..240, 10..160).
  GreenPicture picture(200, 150);
  PageImage::Saved saved;
  image.blend_over(picture.view, 50, 30, &saved);

  auto at_page = [&](int page_x, int page_y) { return picture.pixels[(page_y - 10) * 200 + (page_x - 40)]; };
  EXPECT_EQ(at_page(75, 12), kOpaqueMagenta) << "opaque box";
  const uint32_t half_white_over_green = at_page(220, 140);
  EXPECT_NEAR((half_white_over_green >> 16) & 0xff, 128, 2) << std::hex << half_white_over_green;
  EXPECT_NEAR((half_white_over_green >> 8) & 0xff, 255, 2) << std::hex << half_white_over_green;
  EXPECT_NEAR(half_white_over_green & 0xff, 128, 2) << std::hex << half_white_over_green;
  EXPECT_EQ(at_page(60, 100), kPictureGreen) << "clear page";
  EXPECT_EQ(at_page(190, 140), kPictureGreen) << "clear part of a used tile";

  PageImage::restore(picture.view, saved);
  EXPECT_TRUE(picture.untouched());
}

// Neighbouring tiles are blended as one run: a band across the whole page
// lands on the picture from the picture's left edge to its right, whichever
// tiles those are, and nothing above or below it changes.
TEST_F(PageOverlayTest, ABandAcrossNeighbouringTilesLandsOnlyWhereThePictureIs) {
  for (int y = 70; y < 90; ++y) {
    for (int x = 0; x < 256; ++x) page_pixels[y * 256 + x] = kOpaqueMagenta;
  }
  const PageImage image = page();
  // A 150x80 green picture at (100, 60) of the window: page (90..240, 40..120).
  GreenPicture picture(150, 80);
  PageImage::Saved saved;
  image.blend_over(picture.view, 100, 60, &saved);
  for (int y = 0; y < 80; ++y) {
    const bool in_band = y + 40 >= 70 && y + 40 < 90;
    for (int x = 0; x < 150; ++x) {
      ASSERT_EQ(picture.pixels[y * 150 + x], in_band ? kOpaqueMagenta : kPictureGreen) << x << ", " << y;
    }
  }
  PageImage::restore(picture.view, saved);
  EXPECT_TRUE(picture.untouched());
}

TEST_F(PageOverlayTest, APictureBesideThePageIsLeftAlone) {
  const PageImage image = page();
  GreenPicture picture(100, 100);
  PageImage::Saved saved;
  image.blend_over(picture.view, 300, 0, &saved);
  EXPECT_TRUE(saved.spans.empty());
  EXPECT_TRUE(picture.untouched());
}

}  // namespace
}  // namespace plumo
