/*
 * Sizes the window to the primary monitor when the X screen does not announce full-screen support.
 * The entry point listens for changes to the monitor list and does a first pass; each pass follows
 * the current primary monitor, whose geometry changes start another pass.
 */
#include "host/platform/gtk/bare_x11_fullscreen.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace plumo {

#ifdef GDK_WINDOWING_X11
namespace {

// The monitor whose geometry the window follows, held by the window.
constexpr char kFollowedMonitor[] = "plumo-followed-monitor";

void cover_primary_monitor(GtkWindow* window);

void on_monitor_geometry(GdkMonitor*, GParamSpec*, gpointer window) { cover_primary_monitor(GTK_WINDOW(window)); }

void on_monitors_changed(GListModel*, guint, guint, guint, gpointer window) {
  cover_primary_monitor(GTK_WINDOW(window));
}

// Moves the geometry handler from the monitor followed so far to this one. Repeated calls with the
// same monitor change nothing, so handlers do not pile up.
void follow(GtkWindow* window, GdkMonitor* monitor) {
  auto* followed = static_cast<GdkMonitor*>(g_object_get_data(G_OBJECT(window), kFollowedMonitor));
  if (followed == monitor) return;
  // Must come before the data is replaced below, which drops the window's reference to the old
  // monitor, perhaps the last one.
  if (followed) g_signal_handlers_disconnect_by_func(followed, (gpointer)on_monitor_geometry, window);
  // Tied to the window's life: GLib drops the handler when the window is finalized, so it never
  // gets a dead pointer.
  g_signal_connect_object(monitor, "notify::geometry", G_CALLBACK(on_monitor_geometry), window, G_CONNECT_DEFAULT);
  g_object_set_data_full(G_OBJECT(window), kFollowedMonitor, g_object_ref(monitor), g_object_unref);
}

void cover_primary_monitor(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // Asked again on each pass, so resizing stops once a window manager with full-screen support is
  // running.
  if (gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_WM_STATE_FULLSCREEN")) return;
  GdkMonitor* monitor = gdk_x11_display_get_primary_monitor(display);
  // Without a primary monitor the size stays as it is; a later change to the monitor list tries
  // again.
  if (!monitor) return;
  follow(window, monitor);
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  // Takes effect when the window is not shown yet, as on the first pass.
  gtk_window_set_default_size(window, area.width, area.height);
  // A shown window keeps its size whatever the default says; with no window
  // manager in between, the X server resizes it at once when asked.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface && gtk_widget_get_mapped(GTK_WIDGET(window)))
    XMoveResizeWindow(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface), area.x, area.y,
                      area.width, area.height);
}

}  // namespace
#endif

void cover_monitor_without_window_manager(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (!GDK_IS_X11_DISPLAY(display)) return;
  if (gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_WM_STATE_FULLSCREEN")) return;
  g_signal_connect_object(gdk_display_get_monitors(display), "items-changed", G_CALLBACK(on_monitors_changed), window,
                          G_CONNECT_DEFAULT);
  cover_primary_monitor(window);
#else
  (void)window;
#endif
}

}  // namespace plumo
