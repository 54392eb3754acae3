// Reading back from the display in the video tests; see display_readback.h.
#include "tests/video/display_readback.h"

#include <gdk/wayland/gdkwayland.h>
#include <glib/gstdio.h>

#include <cstdlib>

#include "receiver/log.h"

namespace plumo::test {
namespace {

// weston-screenshooter saves the whole output into its working directory,
// under a name of its own: the one file in a directory made for it.
bool take_weston_screenshot(const char *path) {
  gchar *directory = g_dir_make_tmp("plumo-weston-shot-XXXXXX", nullptr);
  if (!directory) return false;
  // The shell changes directory, not this process. Each step runs only if the one before
  // succeeded, and mv replaces the empty file that take() made at the path.
  const std::string command =
      std::string("cd '") + directory + "' && weston-screenshooter && mv ./*.png '" + path + "'";
  const bool taken = std::system(command.c_str()) == 0;
  // Removal works because mv has emptied the directory.
  g_rmdir(directory);
  g_free(directory);
  return taken;
}

bool take_screenshot(const char *path) {
  if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default())) return take_weston_screenshot(path);
  const std::string command = std::string("import -window root ") + path;
  return std::system(command.c_str()) == 0;
}

}  // namespace

graphene_rect_t bounds_in_parent(GtkWidget *widget) {
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(-1, -1, -1, -1);
  // Failure is answered with a fresh rectangle of -1 values, whatever the call left in bounds; a
  // negative size cannot come from a real layout.
  if (!gtk_widget_compute_bounds(widget, gtk_widget_get_parent(widget), &bounds)) {
    return GRAPHENE_RECT_INIT(-1, -1, -1, -1);
  }
  return bounds;
}

Screenshot Screenshot::take() {
  Screenshot shot;
  gchar *path = g_build_filename(g_get_tmp_dir(), "plumo-video-screenshot-XXXXXX.png", nullptr);
  // Fills in the XXXXXX in place and creates the file; the descriptor is closed because another
  // program writes to it by name.
  const int fd = g_mkstemp(path);
  if (fd < 0) return shot;
  close(fd);
  if (take_screenshot(path)) {
    GError *error = nullptr;
    if (GdkTexture *texture = gdk_texture_new_from_filename(path, &error)) {
      shot.width = gdk_texture_get_width(texture);
      shot.height = gdk_texture_get_height(texture);
      // Rows are packed without padding, four bytes a pixel, as at() and save() expect.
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
  // A failed screenshot has zero width and height, so every position in it reads as -1 too.
  if (x < 0 || y < 0 || x >= width || y >= height) return Rgb{-1, -1, -1};
  // In a 100 pixel wide shot, (3, 2) starts at byte (2 * 100 + 3) * 4 = 812: blue is there, red at
  // 814.
  const uint8_t *pixel = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return Rgb{pixel[2], pixel[1], pixel[0]};
}

void Screenshot::save(const std::string &path) const {
  GBytes *bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkTexture *texture =
      gdk_memory_texture_new(width, height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes, static_cast<size_t>(width) * 4);
  gdk_texture_save_to_png(texture, path.c_str());
  g_object_unref(texture);
  g_bytes_unref(bytes);
}

LogRecorder::LogRecorder() {
  // The sink keeps a bare pointer to this recorder, so the destructor has to replace it.
  set_log_sink([this](const std::string &line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  });
}

LogRecorder::~LogRecorder() { set_log_sink({}); }

std::vector<std::string> LogRecorder::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogRecorder::lines_containing(const std::string &text) const {
  std::vector<std::string> matching;
  // Searches a copy, taken under the lock inside lines(); locking here as well would deadlock, as
  // the mutex is not recursive. An empty text matches every line.
  for (const std::string &line : lines()) {
    if (line.find(text) != std::string::npos) matching.push_back(line);
  }
  return matching;
}

}  // namespace plumo::test
