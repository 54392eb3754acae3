// I420 -> NV12 conversion, checked byte for byte over a table of sizes, odd
// ones and padded strides included.
#include "receiver/video/nv12_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace plumo {
namespace {

// An I420 picture with distinct bytes in every plane position, padded rows
// filled with a marker that must never reach the output.
struct I420Fixture {
  int width, height, padding;
  std::vector<uint8_t> y, u, v;

  // Chroma sides round up, so a width of 5 has 3 chroma samples. The same padding is added to the
  // rows of all three planes.
  I420Fixture(int w, int h, int pad) : width(w), height(h), padding(pad) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    y.assign(static_cast<size_t>(w + pad) * h, 0xEE);
    u.assign(static_cast<size_t>(cw + pad) * ch, 0xEE);
    v.assign(static_cast<size_t>(cw + pad) * ch, 0xEE);
    // Bytes differ by 1 along a row and by 7 down a column, which exposes a shifted copy. Values
    // wrap past 255, so distant positions in large pictures may repeat.
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) y[r * (w + pad) + c] = static_cast<uint8_t>(r * 7 + c);
    for (int r = 0; r < ch; ++r)
      for (int c = 0; c < cw; ++c) {
        // One chroma plane rises from 1 and the other falls from 200, so exchanged planes already
        // differ at the first sample.
        u[r * (cw + pad) + c] = static_cast<uint8_t>(r * 5 + c + 1);
        v[r * (cw + pad) + c] = static_cast<uint8_t>(200 - r * 3 - c);
      }
  }

  // The view points into this fixture's vectors, so the fixture must outlive it.
  I420FrameView view() const {
    const int cw = (width + 1) / 2;
    return I420FrameView{width,           height,       y.data(),     u.data(), v.data(),
                         width + padding, cw + padding, cw + padding, {},       {}};
  }
};

struct SizeCase {
  int width, height, padding;
};

class Nv12ConversionTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Nv12ConversionTest, CopiesLumaRowsAndInterleavesEveryChromaSample) {
  const SizeCase size = GetParam();
  const I420Fixture source(size.width, size.height, size.padding);
  const I420FrameView view = source.view();

  const std::unique_ptr<Nv12Frame> nv12 = convert_i420_to_nv12(view);

  // Stops here on null, because the checks below dereference the frame.
  ASSERT_NE(nv12, nullptr);
  const int cw = (size.width + 1) / 2, ch = (size.height + 1) / 2;
  EXPECT_EQ(nv12->width, size.width);
  EXPECT_EQ(nv12->height, size.height);
  EXPECT_EQ(nv12->chroma_width, cw);
  EXPECT_EQ(nv12->chroma_height, ch);
  // Each side is indexed with its own stride, since the source rows may be padded. The assertion
  // ends the test at the first wrong byte instead of reporting thousands.
  for (int r = 0; r < size.height; ++r)
    for (int c = 0; c < size.width; ++c)
      ASSERT_EQ(nv12->luma[r * nv12->luma_stride() + c], view.y[r * view.stride_y + c]) << "luma " << r << "," << c;
  for (int r = 0; r < ch; ++r)
    for (int c = 0; c < cw; ++c) {
      // Each chroma sample takes two bytes, cb first: sample 2 of a row sits at bytes 4 and 5.
      ASSERT_EQ(nv12->chroma[r * nv12->chroma_stride() + 2 * c], view.u[r * view.stride_u + c])
          << "cb " << r << "," << c;
      ASSERT_EQ(nv12->chroma[r * nv12->chroma_stride() + 2 * c + 1], view.v[r * view.stride_v + c])
          << "cr " << r << "," << c;
    }
}

// Single-row and single-column pictures test the rounding up at its smallest. 1921x1081 with
// padding 3 has luma rows of 1924 bytes and 961 chroma samples per row.
INSTANTIATE_TEST_SUITE_P(Sizes, Nv12ConversionTest,
                         ::testing::Values(SizeCase{1, 1, 0}, SizeCase{2, 2, 0}, SizeCase{1, 5, 3}, SizeCase{5, 1, 0},
                                           SizeCase{3, 3, 0}, SizeCase{7, 5, 9}, SizeCase{16, 9, 0},
                                           SizeCase{17, 11, 15}, SizeCase{640, 360, 64}, SizeCase{1921, 1081, 3}),
                         [](const auto &info) {
                           // Google Test accepts only letters, digits and underscores in these
                           // names, and they must be unique, as in 7x5_pad9.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_pad" +
                                  std::to_string(info.param.padding);
                         });

TEST(Nv12ConversionRejects, FramesItCannotRead) {
  const I420Fixture source(8, 8, 0);
  const I420FrameView good = source.view();
  struct Case {
    const char *name;
    I420FrameView view;
  };
  // Copies the good view before changing it, so each row differs from a readable frame in one
  // field only.
  auto with = [&](auto change) {
    I420FrameView view = good;
    change(view);
    return view;
  };
  // The good frame is 8x8 without padding, so its rows need 8 luma bytes and 4 chroma bytes.
  // Strides of 7 and 3 are each one short.
  const Case cases[] = {
      {"no luma plane", with([](I420FrameView &v) { v.y = nullptr; })},
      {"no cb plane", with([](I420FrameView &v) { v.u = nullptr; })},
      {"no cr plane", with([](I420FrameView &v) { v.v = nullptr; })},
      {"zero width", with([](I420FrameView &v) { v.width = 0; })},
      {"negative height", with([](I420FrameView &v) { v.height = -2; })},
      {"huge width", with([](I420FrameView &v) { v.width = kMaxFrameSide + 1; })},
      {"luma stride shorter than a row", with([](I420FrameView &v) { v.stride_y = 7; })},
      {"chroma stride shorter than a row", with([](I420FrameView &v) { v.stride_v = 3; })},
  };
  for (const Case &c : cases) EXPECT_EQ(convert_i420_to_nv12(c.view), nullptr) << c.name;
}

}  // namespace
}  // namespace plumo
