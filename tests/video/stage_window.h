// Test helpers for the video layer on a real display: a window built the way
// the application builds its own (a GtkOverlay whose main child is the
// application's video stage, optionally a transparent web view above it), a way to
// run the main loop until something holds, screenshots of the screen (an X
// screen, or a weston output) read back as pixels, and a recorder of log
// lines.
#ifndef PLUMO_TESTS_VIDEO_STAGE_WINDOW_H
#define PLUMO_TESTS_VIDEO_STAGE_WINDOW_H

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "receiver/platform/gtk/gtk_video_stage.h"
#include "tests/video/test_picture.h"

namespace plumo::test {

struct StageWindow {
  GtkWidget *window = nullptr;
  GtkWidget *overlay = nullptr;
  GtkWidget *stage = nullptr;                  // GtkFixed "plumo-video-stage"
  std::shared_ptr<GtkVideoStage> video_stage;  // the window's, for layers to attach to

  // Opens a width x height window at the screen's top-left corner; the stage
  // shows `stage_css_colour` where no layer covers it. Under Wayland the
  // compositor places windows, and only a full-screen one is sure to lie at
  // the origin: a window the size of the screen is made full screen there.
  StageWindow(int width, int height, const char *stage_css_colour);
  ~StageWindow();
  // Resizes the window as a window manager or the user would (through X; under
  // Wayland the window picks its new size itself).
  void resize(int width, int height);
  StageWindow(const StageWindow &) = delete;
  StageWindow &operator=(const StageWindow &) = delete;
};

// Runs the default main context until `done` holds or `timeout_ms` passed;
// returns whether it holds.
bool run_until(const std::function<bool()> &done, int timeout_ms);
// Runs the default main context for `ms` milliseconds.
void run_for(int ms);

// Bounds of `widget` in its parent's coordinates, once it has been laid out.
graphene_rect_t bounds_in_parent(GtkWidget *widget);

// The screen as RGB pixels (taken with ImageMagick's import on X, with
// weston-screenshooter under weston).
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  static Screenshot take();
  Rgb at(int x, int y) const;
  // Writes the screenshot as PNG, for a person to look at.
  void save(const std::string &path) const;
};

// Collects the log lines written while it lives.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  std::vector<std::string> lines() const;
  std::vector<std::string> lines_containing(const std::string &text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace plumo::test

#endif  // PLUMO_TESTS_VIDEO_STAGE_WINDOW_H
