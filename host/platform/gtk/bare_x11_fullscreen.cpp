/*
 * Gives the window the primary monitor's size as its default size when the X screen does not
 * advertise the full-screen hint.
 */
#include "host/platform/gtk/bare_x11_fullscreen.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace plumo {

void cover_monitor_without_window_manager(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // A build with X11 support can still run on another backend such as Wayland, so this is checked
  // at run time.
  if (!GDK_IS_X11_DISPLAY(display)) return;
  if (gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_WM_STATE_FULLSCREEN")) return;
  GdkMonitor* monitor = gdk_x11_display_get_primary_monitor(display);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  gtk_window_set_default_size(window, area.width, area.height);
#else
  (void)window;
#endif
}

}  // namespace plumo
