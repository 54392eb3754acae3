// A window shaped as the application's own, for tests and benchmarks that
// draw video into a real window: a GtkOverlay whose main child is the
// application's video stage (a transparent web view may be put above it), and
// a way to run the main loop until something holds.
#ifndef PLUMO_TESTS_SUPPORT_STAGE_WINDOW_H
#define PLUMO_TESTS_SUPPORT_STAGE_WINDOW_H

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "receiver/platform/gtk/gtk_video_stage.h"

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

// Main thread, after GTK is initialised: a stage window (black where no layer
// covers it) that stays open for the rest of the process, for runs that cast
// into it until they exit; its window.
GtkWindow *present_stage_window(int width, int height);

// Runs the default main context until `done` holds or `timeout_ms` passed;
// returns whether it holds.
bool run_until(const std::function<bool()> &done, int timeout_ms);
// Runs the default main context for `ms` milliseconds.
void run_for(int ms);

}  // namespace plumo::test

#endif  // PLUMO_TESTS_SUPPORT_STAGE_WINDOW_H
