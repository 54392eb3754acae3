// The start-up splash in a real GTK window under Xvfb: it covers a page that
// draws nothing, and goes as soon as a video layer is put on the stage, so
// that a picture is never hidden behind it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>

#include "host/platform/gtk/start_splash.h"

namespace plumo {
namespace {

constexpr uint32_t kBackdrop = 0xFF1E3A2E;  // opaque ARGB
constexpr uint32_t kRed = 0xFFFF0000;

// The colour the window's content would show at (x, y), as ARGB.
uint32_t drawn_pixel(GtkWidget* content, int x, int y) {
  const int width = gtk_widget_get_width(content), height = gtk_widget_get_height(content);
  GdkPaintable* paintable = gtk_widget_paintable_new(content);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (node) {
    cairo_t* cairo = cairo_create(surface);
    gsk_render_node_draw(node, cairo);
    cairo_destroy(cairo);
    gsk_render_node_unref(node);
  }
  cairo_surface_flush(surface);
  const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
  cairo_surface_destroy(surface);
  g_object_unref(paintable);
  return pixel;
}

// Runs the main loop until `condition` holds or `seconds` have passed.
template <typename Condition>
bool wait_for(Condition condition, int seconds = 30) {
  const gint64 deadline = g_get_monotonic_time() + seconds * G_TIME_SPAN_SECOND;
  while (!condition()) {
    if (g_get_monotonic_time() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

TEST(StartSplashStage, AVideoLayerOnTheStageTakesTheSplashDown) {
  const auto reading =
      read_start_splash_look(R"({"backdrop":"#1E3A2E","mark":"#00CE93","markPath":"M4 64L124 64L64 124Z"})");
  ASSERT_TRUE(reading.look) << reading.error;
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 320, 240);
  GtkWidget* overlay = gtk_overlay_new();
  GtkWidget* stage = gtk_fixed_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), stage);
  GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);  // a page that draws nothing
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), start_splash_new(page, stage, *reading.look));
  gtk_window_set_child(GTK_WINDOW(window), overlay);
  gtk_window_present(GTK_WINDOW(window));

  ASSERT_TRUE(wait_for([&] { return gtk_widget_get_width(overlay) > 10 && gtk_widget_get_height(overlay) > 10; }));
  EXPECT_EQ(drawn_pixel(overlay, 5, 5), kBackdrop);
  // The layer stands for a picture: opaque red where it lies.
  GtkWidget* layer = gtk_drawing_area_new();
  gtk_widget_set_size_request(layer, 50, 50);
  gtk_drawing_area_set_draw_func(
      GTK_DRAWING_AREA(layer),
      [](GtkDrawingArea*, cairo_t* cairo, int, int, gpointer) {
        cairo_set_source_rgb(cairo, 1, 0, 0);
        cairo_paint(cairo);
      },
      nullptr, nullptr);
  gtk_fixed_put(GTK_FIXED(stage), layer, 0, 0);
  // Well before the splash's own deadline, which would take it down anyway.
  EXPECT_TRUE(wait_for([&] { return drawn_pixel(overlay, 5, 5) == kRed; }, kStartSplashDeadlineSeconds / 2));
  gtk_window_destroy(GTK_WINDOW(window));
}

}  // namespace
}  // namespace plumo
