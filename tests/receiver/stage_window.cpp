#include "stage_window.h"

namespace plumo::testing {

GtkWindow *present_stage_window(int width, int height) {
  auto *window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, width, height);
  GtkWidget *overlay = gtk_overlay_new();
  GtkWidget *stage = gtk_fixed_new();
  gtk_widget_set_name(stage, "plumo-video-stage");
  gtk_overlay_set_child(GTK_OVERLAY(overlay), stage);
  gtk_window_set_child(window, overlay);
  gtk_window_present(window);
  return window;
}

}  // namespace plumo::testing
