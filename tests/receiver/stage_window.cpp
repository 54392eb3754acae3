/*
 * Builds a window holding an overlay with a fixed container as its child, and registers that
 * container as the window's video stage before showing the window.
 */
#include "stage_window.h"

#include "receiver/platform/gtk/gtk_video_stage.h"

namespace plumo::testing {

GtkWindow *present_stage_window(int width, int height) {
  auto *window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, width, height);
  GtkWidget *overlay = gtk_overlay_new();
  GtkWidget *stage = gtk_fixed_new();
  set_window_video_stage(window, stage);
  gtk_overlay_set_child(GTK_OVERLAY(overlay), stage);
  gtk_window_set_child(window, overlay);
  gtk_window_present(window);
  return window;
}

}  // namespace plumo::testing
