// The application's window shape for tests; see stage_window.h.
#include "tests/support/stage_window.h"

#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/platform/gtk/video_stage.h"

namespace plumo::test {
namespace {

// Builds a real GTK window with a video stage inside an overlay, and pumps the main loop while
// tests wait for it. The constructor presents the window, then waits through run_until for the
// stage to reach the requested size; the destructor destroys it and runs the loop briefly.
// Everything rests on the default main context, which moves only while run_until or run_for is
// iterating it.
bool is_screen_size(int width, int height) {
  GListModel *monitors = gdk_display_get_monitors(gdk_display_get_default());
  if (g_list_model_get_n_items(monitors) < 1) return false;
  // The list hands out a new reference to the monitor, which is dropped once its geometry has been
  // copied.
  auto *monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  g_object_unref(monitor);
  return geometry.width == width && geometry.height == height;
}

}  // namespace

StageWindow::StageWindow(int width, int height, const char *stage_css_colour) {
  window = gtk_window_new();
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), create_video_stage(GTK_WINDOW(window)));
  video_stage = window_video_stage(GTK_WINDOW(window));
  stage = video_stage->ref_widget();
  g_object_unref(stage);  // the window keeps it
  gtk_window_set_child(GTK_WINDOW(window), overlay);

  GtkCssProvider *css = gtk_css_provider_new();
  const std::string rule = std::string("#plumo-video-stage { background-color: ") + stage_css_colour + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1);
  // The provider styles the whole display, not just this window; the display keeps it after our
  // reference goes.
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()) && is_screen_size(width, height)) {
    gtk_window_fullscreen(GTK_WINDOW(window));
  }
  gtk_window_present(GTK_WINDOW(window));
  // Waits at most five seconds and ignores the result, so construction also ends when the size was
  // never reached.
  run_until([&] { return gtk_widget_get_width(stage) == width && gtk_widget_get_height(stage) == height; }, 5000);
}

StageWindow::~StageWindow() {
  gtk_window_destroy(GTK_WINDOW(window));
  run_for(50);
}

void StageWindow::resize(int width, int height) {
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GdkSurface *surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!GDK_IS_X11_SURFACE(surface)) return;
  XResizeWindow(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), gdk_x11_surface_get_xid(surface),
                static_cast<unsigned>(width), static_cast<unsigned>(height));
}

GtkWindow *present_stage_window(int width, int height) {
  // The vector is never deleted, so no StageWindow destructor runs at process exit.
  static auto *kept = new std::vector<std::unique_ptr<StageWindow>>();
  kept->push_back(std::make_unique<StageWindow>(width, height, "black"));
  return GTK_WINDOW(kept->back()->window);
}

bool run_until(const std::function<bool()> &done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The condition is tested before the clock, so one that already holds returns true even with a
  // zero timeout. Iterations do not block, which keeps the deadline checked when no events arrive.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

void run_for(int ms) {
  run_until([] { return false; }, ms);
}

}  // namespace plumo::test
