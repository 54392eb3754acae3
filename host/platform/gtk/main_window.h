// The application's one window: the video stage (where receivers place their
// video layers, handed to them through the window) beneath the page's web
// view in a GtkOverlay, a transparent background so the stage shows through
// the page, and the standard keyboard items (quit, hide, full-screen toggle).
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "host/platform/web_view_host.h"

namespace plumo {

// Creates, shows and returns the window, with `page` as the overlay on top.
GtkWindow* create_main_window(GtkApplication* application, const WindowConfig& config, GtkWidget* page);

// Adds the application's actions and their keys; `window` is looked up when an
// action runs. A kiosk start goes without them.
void install_window_shortcuts(GtkApplication* application);

}  // namespace plumo
