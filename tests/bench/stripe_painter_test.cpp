// The GStreamer phone's stamped stripe, painted into I420 pictures of the
// sizes the benchmark sends (and an odd one), reads back as the numbers
// painted, through the same reader the grabber uses, with the moving bar
// anywhere on the picture.
#include "stripe_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "stripe_reader.h"

namespace plumo::bench {
namespace {

struct I420 {
  I420(int width, int height)
      : width(width),
        height(height),
        luma(width * height, 90),  // a mid grey: neither cell colour
        chroma_u((width / 2) * (height / 2), 200),
        chroma_v((width / 2) * (height / 2), 60) {}
  Plane plane(std::vector<uint8_t>& data, int divisor) {
    return {data.data(), width / divisor, width / divisor, height / divisor};
  }
  int width;
  int height;
  std::vector<uint8_t> luma;
  std::vector<uint8_t> chroma_u;
  std::vector<uint8_t> chroma_v;
};

// Averages 3x3 luma samples around each point, as the grabber does on the screen.
LumaSampler sampler(const I420& picture) {
  return [&picture](double u, double v) {
    const int cx = static_cast<int>(std::lround(u * picture.width));
    const int cy = static_cast<int>(std::lround(v * picture.height));
    double sum = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) sum += picture.luma[(cy + dy) * picture.width + cx + dx];
    }
    return sum / 9;
  };
}

TEST(StripePainterTest, PaintedStripesReadBackAtEverySize) {
  struct Case {
    int width;
    int height;
    uint32_t time_low32;
    uint32_t frame;
    uint64_t bar_index;
  };
  const Case cases[] = {
      {1280, 720, 0x12345678u, 1, 0},
      {1920, 1080, 0xffffffffu, 0x80000001u, 100},
      {1920, 1080, 0, 0, 239},
      {1280, 720, 0xa5a5a5a5u, 0x5a5a5a5au, 1000000},
      {854, 480, 0x00010000u, 123456, 12345},
  };
  for (const Case& c : cases) {
    I420 picture(c.width, c.height);
    PaintBar(picture.plane(picture.luma, 1), c.bar_index);
    PaintStripe(picture.plane(picture.luma, 1), picture.plane(picture.chroma_u, 2), picture.plane(picture.chroma_v, 2),
                c.time_low32, c.frame);
    const auto read = ReadStripe(sampler(picture));
    ASSERT_TRUE(read.has_value()) << c.width << "x" << c.height;
    EXPECT_EQ(*read, (Stripe{c.time_low32, c.frame})) << c.width << "x" << c.height;
    // No colour under the stripe, whatever the picture's was: its cells stay black and white on the screen.
    EXPECT_EQ(picture.chroma_u[0], 128);
    EXPECT_EQ(picture.chroma_v[(c.width / 2) * 2 + 5], 128);
  }
}

TEST(StripePainterTest, TheBarMovesFromFrameToFrameBelowTheStripe) {
  I420 first(1280, 720);
  I420 next(1280, 720);
  PaintBar(first.plane(first.luma, 1), 10);
  PaintBar(next.plane(next.luma, 1), 11);
  EXPECT_NE(first.luma, next.luma);
  const int stripe_rows = static_cast<int>(std::lround(720 * kStripeHeight));
  for (int x = 0; x < 1280; ++x) EXPECT_EQ(first.luma[(stripe_rows - 1) * 1280 + x], 90) << x;
}

}  // namespace
}  // namespace plumo::bench
