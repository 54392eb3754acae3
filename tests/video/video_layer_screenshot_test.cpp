// The whole display path on screen: a known picture sent through the layer
// appears turned a quarter, aspect-fitted inside the rectangle the page asked
// for, with black bars, beneath a transparent web view whose page draws
// opaque and half-transparent boxes over it; and two layers share the window
// side by side as in a split screen. Screenshots are also written to the
// working directory for a person to look at.
#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <thread>
#include <vector>

#include "host/platform/gtk/page_capture.h"
#include "host/platform/gtk/page_rendering.h"
#include "receiver/platform/gtk/glib_main_queue.h"
#include "receiver/platform/gtk/plumo_video_layer.h"
#include "tests/support/stage_window.h"
#include "tests/video/display_readback.h"
#include "tests/video/new_web_view.h"

namespace plumo {
namespace {

using test::Rgb;
using test::run_until;
using test::Screenshot;
using test::StageWindow;
using test::TestPicture;

// An opaque magenta box over the picture, a half-white one over a black bar
// and another over the picture's blue quadrant.
constexpr const char *kPage = R"html(<!doctype html>
<html><body style="margin:0;background:transparent">
<div style="position:absolute;left:160px;top:100px;width:60px;height:40px;background:rgb(255,0,255)"></div>
<div style="position:absolute;left:104px;top:300px;width:30px;height:30px;background:rgba(255,255,255,0.5)"></div>
<div style="position:absolute;left:280px;top:350px;width:40px;height:40px;background:rgba(255,255,255,0.5)"></div>
</body></html>)html";

GtkWidget *add_transparent_page(StageWindow &window) {
  choose_page_rendering(gdk_display_get_default());  // as the application's page is made
  GtkWidget *web_view = test::new_web_view();
  const GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(web_view), &clear);
  gtk_overlay_add_overlay(GTK_OVERLAY(window.overlay), page_capture_new(web_view));
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(web_view), kPage, "about:blank");
  return web_view;
}

struct Expectation {
  const char *what;
  int x, y;
  Rgb colour;
};

// Takes screenshots until every expectation holds or 20 s passed; the main
// loop runs between them, since GTK draws the page and the layers there.
// Then checks each expectation against the last screenshot and saves it.
void expect_on_screen(const std::vector<Expectation> &expectations, const std::string &png) {
  Screenshot shot;
  run_until(
      [&] {
        test::run_for(50);
        shot = Screenshot::take();
        for (const Expectation &e : expectations) {
          if (!test::near(shot.at(e.x, e.y), e.colour)) return false;
        }
        return true;
      },
      20000);
  shot.save(png);
  for (const Expectation &e : expectations) {
    EXPECT_TRUE(test::near(shot.at(e.x, e.y), e.colour))
        << e.what << " at (" << e.x << ", " << e.y << "): expected " << test::to_string(e.colour) << ", found "
        << test::to_string(shot.at(e.x, e.y));
  }
}

TEST(VideoLayerScreenshot, TurnedPictureInItsRectangleWithBlackBarsBeneathTheTransparentPage) {
  StageWindow window(640, 480, "rgb(128, 128, 0)");
  GtkWidget *web_view = add_transparent_page(window);
  ASSERT_TRUE(run_until([&] { return !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(web_view)); }, 20000));

  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  // A quarter turn counter-clockwise, asked for before the layer is attached.
  layer.set_rotation_degrees(90);
  // Bottom-left origin: on screen from (100, 60) to (400, 420).
  layer.set_custom_frame({100, 60, 300, 360});
  layer.attach_to_stage(window.video_stage);
  // Frames are shown only once the attach has run on the main thread.
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_first_child(window.stage) != nullptr; }, 5000));
  const TestPicture picture = TestPicture::quadrants(320, 180);
  std::thread([&] { layer.display_frame(picture.view()); }).join();

  // The 16:9 picture turned upright fills the rectangle's height (360) and is
  // 202.5 wide, from x = 148.75 to 351.25. Its top edge runs down the left
  // side: green (top right) is now top left, red (top left) bottom left.
  const std::vector<Expectation> expectations = {
      {"picture's green quadrant, now top left", 175, 180, {0, 255, 0}},
      {"picture's white quadrant, now top right", 300, 150, {255, 255, 255}},
      {"picture's red quadrant, now bottom left", 200, 330, {255, 0, 0}},
      {"picture's blue quadrant, now bottom right", 300, 330, {0, 0, 255}},
      {"picture reaches the rectangle's top", 200, 62, {0, 255, 0}},
      {"picture reaches the rectangle's bottom", 300, 417, {0, 0, 255}},
      {"black bar left of the picture", 120, 200, {0, 0, 0}},
      {"black bar right of the picture", 380, 200, {0, 0, 0}},
      {"page box over the picture", 190, 120, {255, 0, 255}},
      {"half-white page box over the black bar", 119, 315, {128, 128, 128}},
      {"half-white page box over the picture's blue", 300, 370, {128, 128, 255}},
      {"stage above the rectangle", 200, 56, {128, 128, 0}},
      {"stage below the rectangle", 300, 424, {128, 128, 0}},
      {"stage left of the rectangle", 96, 200, {128, 128, 0}},
      {"stage right of the rectangle", 404, 200, {128, 128, 0}},
      {"stage far away", 600, 450, {128, 128, 0}},
  };

  expect_on_screen(expectations, "video_layer_screenshot.png");
}

// Split screen: two layers, each in its half of the window, each showing its
// own phone's picture fitted in its half, beneath the page.
TEST(VideoLayerScreenshot, TwoLayersSideBySideEachShowTheirOwnPicture) {
  StageWindow window(640, 480, "rgb(128, 128, 0)");
  GtkWidget *web_view = add_transparent_page(window);
  ASSERT_TRUE(run_until([&] { return !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(web_view)); }, 20000));
  PlumoVideoLayer left(std::make_shared<GlibMainQueue>()), right(std::make_shared<GlibMainQueue>());
  left.set_custom_frame({0, 0, 320, 480});
  right.set_custom_frame({320, 0, 320, 480});
  left.attach_to_stage(window.video_stage);
  right.attach_to_stage(window.video_stage);
  ASSERT_TRUE(run_until(
      [&] { return gtk_widget_get_last_child(window.stage) != gtk_widget_get_first_child(window.stage); }, 5000));
  // Portrait phones: 180x320 pictures fill each half's height, 270 wide.
  const TestPicture red = TestPicture::plain(180, 320, {255, 0, 0});
  const TestPicture blue = TestPicture::plain(180, 320, {0, 0, 255});
  std::thread([&] {
    left.display_frame(red.view());
    right.display_frame(blue.view());
  }).join();
  expect_on_screen(
      {
          {"left phone's picture", 100, 240, {255, 0, 0}},
          {"right phone's picture", 540, 240, {0, 0, 255}},
          {"left half's bar", 10, 240, {0, 0, 0}},
          {"right half's bar", 630, 240, {0, 0, 0}},
          {"page box over the left picture", 190, 120, {255, 0, 255}},
          {"half-white page box over the left picture", 290, 370, {255, 128, 128}},
      },
      "video_layer_split_screenshot.png");
}

}  // namespace
}  // namespace plumo
