// The direct path's presenter with a page published: the window shows the
// page's boxes over the picture, while the picture it hands to GTK for the
// window's own repaints is the bare one (GTK draws the page over it itself;
// a picture with the page in it would show a half-transparent box twice).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "receiver/platform/gtk/direct_presenter.h"
#include "receiver/video/page_overlay.h"
#include "test_picture.h"

namespace plumo {
namespace {

using test::Rgb;

constexpr int kWidth = 320, kHeight = 240;
constexpr uint32_t kHalfWhite = 0x80808080u;
constexpr Rgb kBlue{0, 0, 255}, kHalfWhiteOverBlue{128, 128, 255};

// An X window of the test's display, mapped, with its own connection.
struct TestWindow {
  explicit TestWindow(const char *display) : xcb(xcb_connect(display, nullptr)) {
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    id = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, kWidth, kHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(xcb, id);
    free(xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, id), nullptr));  // the map is done
  }
  ~TestWindow() { xcb_disconnect(xcb); }
  Rgb pixel(int x, int y) const {
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        xcb,
        xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, id, static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    if (!reply) return {-1, -1, -1};
    const uint8_t *bgrx = xcb_get_image_data(reply);
    const Rgb colour{bgrx[2], bgrx[1], bgrx[0]};
    free(reply);
    return colour;
  }
  xcb_connection_t *xcb;
  xcb_window_t id;
};

Rgb pixel_of(const PresentedPicture &picture, int x, int y) {
  const uint8_t *bgrx = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
  return {bgrx[2], bgrx[1], bgrx[0]};
}

// The page: a half-white box over two neighbouring tiles, (64..192, 64..128).
std::shared_ptr<const PageImage> page_with_box() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int y = 64; y < 128; ++y) {
    for (int x = 64; x < 192; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = kHalfWhite;
  }
  return std::make_shared<PageImage>(0, 0, kWidth, kHeight, reinterpret_cast<const uint8_t *>(pixels.data()),
                                     kWidth * 4);
}

TEST(DirectPresenterWithPage, TheWindowShowsTheBoxOverThePictureAndGtkGetsTheBarePicture) {
  const char *display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  std::string error;
  std::unique_ptr<DirectPresenter> presenter = DirectPresenter::start(display, &error);
  ASSERT_TRUE(presenter) << error;
  const TestWindow window(display);
  publish_page_image(page_with_box());
  presenter->set_target({window.id, 0, 0, kWidth, kHeight, 0});
  const test::TestPicture blue = test::TestPicture::plain(kWidth, kHeight, kBlue);

  // Frames until one is on the window with the box over it, within a deadline.
  PresentedPicture presented;
  Rgb on_window{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(presenter->submit(blue.view()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    on_window = window.pixel(120, 100);
    if (presenter->copy_presented(&presented) && test::near(on_window, kHalfWhiteOverBlue, 20)) break;
  }
  publish_page_image(nullptr);
  EXPECT_TRUE(test::near(on_window, kHalfWhiteOverBlue, 20)) << test::to_string(on_window);
  EXPECT_TRUE(test::near(window.pixel(10, 10), kBlue, 20)) << test::to_string(window.pixel(10, 10));
  ASSERT_EQ(presented.width, kWidth);
  for (const auto &[x, y] : {std::pair{120, 100}, std::pair{70, 70}, std::pair{180, 120}, std::pair{10, 10}}) {
    EXPECT_TRUE(test::near(pixel_of(presented, x, y), kBlue, 20))
        << x << ", " << y << ": " << test::to_string(pixel_of(presented, x, y));
  }
}

}  // namespace
}  // namespace plumo
