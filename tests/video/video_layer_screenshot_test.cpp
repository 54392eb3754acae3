// The whole display path on screen: a known picture sent through the layer
// appears turned a quarter, aspect-fitted inside the rectangle the page asked
// for, with black bars, beneath a transparent web view whose page draws over
// it. The screenshot is also written to video_layer_screenshot.png in the
// working directory for a person to look at.
#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <thread>

#include "receiver/video/plumo_video_layer.h"
#include "tests/video/stage_window.h"

namespace plumo {
namespace {

using test::Rgb;
using test::run_until;
using test::Screenshot;
using test::StageWindow;
using test::TestPicture;

// An opaque magenta box over the picture and a half-white one over a black bar.
constexpr const char *kPage = R"html(<!doctype html>
<html><body style="margin:0;background:transparent">
<div style="position:absolute;left:160px;top:100px;width:60px;height:40px;background:rgb(255,0,255)"></div>
<div style="position:absolute;left:104px;top:300px;width:30px;height:30px;background:rgba(255,255,255,0.5)"></div>
</body></html>)html";

GtkWidget *add_transparent_page(StageWindow &window) {
  GtkWidget *web_view = webkit_web_view_new();
  const GdkRGBA clear = {0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(web_view), &clear);
  gtk_overlay_add_overlay(GTK_OVERLAY(window.overlay), web_view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(web_view), kPage, "about:blank");
  return web_view;
}

TEST(VideoLayerScreenshot, TurnedPictureInItsRectangleWithBlackBarsBeneathTheTransparentPage) {
  StageWindow window(640, 480, "rgb(128, 128, 0)");
  GtkWidget *web_view = add_transparent_page(window);
  ASSERT_TRUE(run_until([&] { return !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(web_view)); }, 20000));

  PlumoVideoLayer layer;
  // A quarter turn counter-clockwise, asked for before the layer is attached.
  layer.set_rotation_degrees(90);
  // Bottom-left origin: on screen from (100, 60) to (400, 420).
  layer.set_custom_frame({100, 60, 300, 360});
  layer.attach_to_stage(window.stage);
  // Frames are shown only once the attach has run on the main thread.
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_first_child(window.stage) != nullptr; }, 5000));
  const TestPicture picture = TestPicture::quadrants(320, 180);
  std::thread([&] { layer.display_frame(picture.view()); }).join();

  // The 16:9 picture turned upright fills the rectangle's height (360) and is
  // 202.5 wide, from x = 148.75 to 351.25. Its top edge runs down the left
  // side: green (top right) is now top left, red (top left) bottom left.
  struct Expectation {
    const char *what;
    int x, y;
    Rgb colour;
  };
  const Expectation expectations[] = {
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
      {"stage above the rectangle", 200, 56, {128, 128, 0}},
      {"stage below the rectangle", 300, 424, {128, 128, 0}},
      {"stage left of the rectangle", 96, 200, {128, 128, 0}},
      {"stage right of the rectangle", 404, 200, {128, 128, 0}},
      {"stage far away", 600, 450, {128, 128, 0}},
  };

  Screenshot shot;
  run_until(
      [&] {
        shot = Screenshot::take();
        for (const Expectation &e : expectations) {
          if (!test::near(shot.at(e.x, e.y), e.colour)) return false;
        }
        return true;
      },
      20000);
  shot.save("video_layer_screenshot.png");
  for (const Expectation &e : expectations) {
    EXPECT_TRUE(test::near(shot.at(e.x, e.y), e.colour))
        << e.what << " at (" << e.x << ", " << e.y << "): expected " << test::to_string(e.colour) << ", found "
        << test::to_string(shot.at(e.x, e.y));
  }
}

}  // namespace
}  // namespace plumo
