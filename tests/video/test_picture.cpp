// Known test pictures; see test_picture.h.
#include "tests/video/test_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plumo::test {

// Builds I420 pictures in memory from a colour rule and compares colours channel by channel. The
// constructor asks the rule for each pixel and fills three planes without padding; quadrants and
// plain only supply rules. view() lends those planes, so the picture must outlive the view.
bool near(Rgb actual, Rgb expected, int tolerance) {
  return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
         std::abs(actual.b - expected.b) <= tolerance;
}

std::string to_string(Rgb colour) {
  return "rgb(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " + std::to_string(colour.b) + ")";
}

namespace {

// Clamping keeps a rounded value from wrapping: pure red gives 128 + 127.5 = 255.5, which rounds
// to 256 and would become 0 as a byte.
uint8_t clamp_byte(double value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

TestPicture::TestPicture(int width, int height, const std::function<Rgb(int x, int y)> &colour_at)
    : width_(width), height_(height) {
  const int chroma_width = (width + 1) / 2, chroma_height = (height + 1) / 2;
  y_.resize(static_cast<size_t>(width) * height);
  u_.resize(static_cast<size_t>(chroma_width) * chroma_height);
  v_.resize(u_.size());
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const Rgb c = colour_at(column, row);
      y_[row * width + column] = clamp_byte(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
      // Chroma comes from the top-left pixel of each 2x2 block, not from an average. A colour edge
      // at an odd column thus shares its chroma with the pixel before it.
      if (row % 2 == 0 && column % 2 == 0) {
        const size_t chroma_index = (row / 2) * chroma_width + column / 2;
        u_[chroma_index] = clamp_byte(128 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b);
        v_[chroma_index] = clamp_byte(128 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b);
      }
    }
  }
}

TestPicture TestPicture::quadrants(int width, int height) {
  return TestPicture(width, height, [=](int x, int y) {
    // Odd sizes give the extra column to the right: with width 5, columns 0 and 1 are left.
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!bottom) return right ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
    return right ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
  });
}

TestPicture TestPicture::plain(int width, int height, Rgb colour) {
  return TestPicture(width, height, [=](int, int) { return colour; });
}

I420FrameView TestPicture::view() const {
  const int chroma_width = (width_ + 1) / 2;
  return I420FrameView{width_, height_, y_.data(), u_.data(), v_.data(), width_, chroma_width, chroma_width, {}, {}};
}

}  // namespace plumo::test
