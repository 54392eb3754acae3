// Known test pictures in I420 and the colours tests compare them with; no
// display needed, so unit tests use them as well as the screenshot tests.
#ifndef PLUMO_TESTS_VIDEO_TEST_PICTURE_H
#define PLUMO_TESTS_VIDEO_TEST_PICTURE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "receiver/video/i420_frame.h"

namespace plumo::test {

struct Rgb {
  int r, g, b;
};

// Whether every channel of `actual` is within `tolerance` of `expected`.
bool near(Rgb actual, Rgb expected, int tolerance = 40);
std::string to_string(Rgb colour);

// An I420 picture whose pixels take full-range BT.601 colours from a rule.
class TestPicture {
 public:
  TestPicture(int width, int height, const std::function<Rgb(int x, int y)> &colour_at);
  // Four quadrants: red top left, green top right, blue bottom left, white
  // bottom right.
  static TestPicture quadrants(int width, int height);
  static TestPicture plain(int width, int height, Rgb colour);

  I420FrameView view() const;

 private:
  int width_, height_;
  std::vector<uint8_t> y_, u_, v_;
};

}  // namespace plumo::test

#endif  // PLUMO_TESTS_VIDEO_TEST_PICTURE_H
