// Display-side test helpers; see stage_window.h.
#include "tests/video/stage_window.h"

#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "host/platform/gtk/video_stage.h"
#include "receiver/log.h"

namespace plumo::test {
namespace {

// Compares with the first monitor in GDK's list only, and answers false when the list is empty.
bool is_screen_size(int width, int height) {
  GListModel *monitors = gdk_display_get_monitors(gdk_display_get_default());
  if (g_list_model_get_n_items(monitors) < 1) return false;
  // g_list_model_get_item hands over a reference, so the monitor is released once its geometry has
  // been copied out.
  auto *monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  g_object_unref(monitor);
  return geometry.width == width && geometry.height == height;
}

// weston-screenshooter saves the whole output into its working directory,
// under a name of its own: the one file in a directory made for it.
bool take_weston_screenshot(const char *path) {
  gchar *directory = g_dir_make_tmp("plumo-weston-shot-XXXXXX", nullptr);
  if (!directory) return false;
  const std::string command =
      std::string("cd '") + directory + "' && weston-screenshooter && mv ./*.png '" + path + "'";
  const bool taken = std::system(command.c_str()) == 0;
  // g_rmdir removes only an empty directory, so it has to come after the shell command has moved
  // the PNG out.
  g_rmdir(directory);
  g_free(directory);
  return taken;
}

// The display type is checked at run time, so one test binary serves both. A non-zero exit of the
// command counts as failure.
bool take_screenshot(const char *path) {
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) return take_weston_screenshot(path);
  const std::string command = std::string("import -window root ") + path;
  return std::system(command.c_str()) == 0;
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

  // The provider is added for the whole display, not just this window, so the rule picks out the
  // stage by its widget name. The display holds its own reference, which is why ours can be
  // dropped.
  GtkCssProvider *css = gtk_css_provider_new();
  const std::string rule = std::string("#plumo-video-stage { background-color: ") + stage_css_colour + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()) && is_screen_size(width, height)) {
    gtk_window_fullscreen(GTK_WINDOW(window));
  }
  gtk_window_present(GTK_WINDOW(window));
  // Presenting only asks for the window; its size arrives through the main loop. Waiting for the
  // exact size lets tests work out pixel positions from width and height.
  run_until([&] { return gtk_widget_get_width(stage) == width && gtk_widget_get_height(stage) == height; }, 5000);
}

StageWindow::~StageWindow() {
  gtk_window_destroy(GTK_WINDOW(window));
  // Lets the main loop handle what the destruction left pending before the next test opens its
  // window.
  run_for(50);
}

// Returns without waiting for the new size, which takes effect as the main loop runs; callers wait
// with run_until.
void StageWindow::resize(int width, int height) {
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GdkSurface *surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!GDK_IS_X11_SURFACE(surface)) return;
  XResizeWindow(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), gdk_x11_surface_get_xid(surface),
                static_cast<unsigned>(width), static_cast<unsigned>(height));
}

bool run_until(const std::function<bool()> &done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // timeout of 0. A slow condition can overrun the deadline, since it is never interrupted.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE keeps the iteration from blocking when no event is pending, so the condition and the
    // deadline are still checked; the short sleep avoids a busy loop.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

void run_for(int ms) {
  run_until([] { return false; }, ms);
}

graphene_rect_t bounds_in_parent(GtkWidget *widget) {
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(-1, -1, -1, -1);
  if (!gtk_widget_compute_bounds(widget, gtk_widget_get_parent(widget), &bounds)) {
    // Built afresh, so that the result does not depend on what the failed call left in bounds.
    return GRAPHENE_RECT_INIT(-1, -1, -1, -1);
  }
  return bounds;
}

Screenshot Screenshot::take() {
  Screenshot shot;
  gchar *path = g_build_filename(g_get_tmp_dir(), "plumo-video-screenshot-XXXXXX.png", nullptr);
  // Creates the file to reserve a unique name; the screenshot command then writes to that path. On
  // failure the shot stays 0 x 0, and at() gives -1 for each channel.
  const int fd = g_mkstemp(path);
  if (fd < 0) return shot;
  close(fd);
  if (take_screenshot(path)) {
    GError *error = nullptr;
    if (GdkTexture *texture = gdk_texture_new_from_filename(path, &error)) {
      shot.width = gdk_texture_get_width(texture);
      shot.height = gdk_texture_get_height(texture);
      // Four bytes a pixel without row padding: 640 x 480 takes 1,228,800 bytes. at() and save()
      // rely on this layout.
      shot.rgba.resize(static_cast<size_t>(shot.width) * shot.height * 4);
      gdk_texture_download(texture, shot.rgba.data(), static_cast<size_t>(shot.width) * 4);
      g_object_unref(texture);
    } else {
      g_error_free(error);
    }
  }
  g_unlink(path);
  g_free(path);
  return shot;
}

// gdk_texture_download writes Cairo's ARGB32 order: B, G, R, A bytes on
// little-endian machines.
Rgb Screenshot::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Rgb{-1, -1, -1};
  // In a 640 pixel wide shot, (10, 2) is pixel 2 * 640 + 10 = 1290, at byte 5160.
  const uint8_t *pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return Rgb{pixel[2], pixel[1], pixel[0]};
}

void Screenshot::save(const std::string &path) const {
  // g_bytes_new copies the pixels, and the format named below matches the byte order that at()
  // reads.
  GBytes *bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkTexture *texture =
      gdk_memory_texture_new(width, height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes, static_cast<size_t>(width) * 4);
  gdk_texture_save_to_png(texture, path.c_str());
  g_object_unref(texture);
  g_bytes_unref(bytes);
}

LogRecorder::LogRecorder() {
  // The sink keeps a pointer to this recorder; the lock lets lines be logged on one thread while a
  // test reads them on another.
  set_log_sink([this](const std::string &line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

// The destructor's body runs before the members are destroyed, so the sink is replaced while
// mutex_ and lines_ still exist.
LogRecorder::~LogRecorder() { set_log_sink({}); }

std::vector<std::string> LogRecorder::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogRecorder::lines_containing(const std::string &text) const {
  std::vector<std::string> matching;
  // Searches the copy that lines() returns. Taking mutex_ here as well would deadlock, since
  // lines() locks it and std::mutex is not recursive.
  for (const std::string &line : lines()) {
    if (line.find(text) != std::string::npos) matching.push_back(line);
  }
  return matching;
}

}  // namespace plumo::test
