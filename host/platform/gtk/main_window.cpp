/*
 * Builds the widget tree of the application's window and ties keyboard shortcuts to actions on it.
 * The video stage is the overlay's main child; the page, wrapped in a capture frame and, if
 * configured, a splash frame, is laid over it. Transparency, full screen and kiosk mode are set
 * before the window is presented, so they hold from its first frame. The shortcuts keep no pointer
 * to the window: an action that needs it asks the application when it runs.
 */
#include "host/platform/gtk/main_window.h"

#include "common/transparent_window.h"
#include "host/platform/gtk/bare_x11_fullscreen.h"
#include "host/platform/gtk/kiosk_window.h"
#include "host/platform/gtk/page_capture.h"
#include "host/platform/gtk/start_splash.h"
#include "host/platform/gtk/video_stage.h"
#include "receiver/platform/gtk/display_path.h"

namespace plumo {

namespace {

// Null when the application has no window, so callers test the result before using it.
GtkWindow* active_window(gpointer application) {
  return gtk_application_get_active_window(GTK_APPLICATION(application));
}

void quit(GSimpleAction*, GVariant*, gpointer application) { g_application_quit(G_APPLICATION(application)); }

void hide(GSimpleAction*, GVariant*, gpointer application) {
  if (GtkWindow* window = active_window(application)) gtk_window_minimize(window);
}

void toggle_fullscreen(GSimpleAction*, GVariant*, gpointer application) {
  GtkWindow* window = active_window(application);
  if (!window) return;
  // The state is asked of GTK, not kept in a flag here, so a change made by the window manager
  // does not leave the toggle out of step.
  if (gtk_window_is_fullscreen(window)) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

}  // namespace

GtkWindow* create_main_window(GtkApplication* application, const WindowConfig& config, GtkWidget* page) {
  // The video display path is decided (and logged) once, here, before anything
  // draws: deciding looks at OpenGL through a context of its own, which is
  // best made outside GTK's drawing of a frame.
  display_path(gdk_display_get_default());
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
  gtk_window_set_decorated(GTK_WINDOW(window), config.decorated);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  if (config.transparent) make_window_background_transparent(GTK_WINDOW(window));

  GtkWidget* overlay = gtk_overlay_new();
  GtkWidget* stage_frame = create_video_stage(GTK_WINDOW(window));
  gtk_overlay_set_child(GTK_OVERLAY(overlay), stage_frame);
  gtk_widget_set_hexpand(page, TRUE);
  gtk_widget_set_vexpand(page, TRUE);
  // The capture frame goes directly around the page and inside the splash. The other way round,
  // the splash's drawing would be captured and published as if it were the page's.
  GtkWidget* page_frame = page_capture_new(page);
  if (config.start_splash) {
    // The splash watches the stage frame's first child, because that is the widget whose children
    // are the video layers.
    page_frame = start_splash_new(page_frame, gtk_widget_get_first_child(stage_frame), *config.start_splash);
  }
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), page_frame);
  gtk_window_set_child(GTK_WINDOW(window), overlay);

  if (config.fullscreen) {
    gtk_window_fullscreen(GTK_WINDOW(window));
    cover_monitor_without_window_manager(GTK_WINDOW(window));
  }
  if (config.kiosk) lock_down_for_kiosk(GTK_WINDOW(window), page);
  gtk_window_present(GTK_WINDOW(window));
  // Focus goes to the web view itself, not to the frames around it, so key presses reach the page.
  gtk_widget_grab_focus(page);
  return GTK_WINDOW(window);
}

void install_window_shortcuts(GtkApplication* application) {
  static const GActionEntry kActions[] = {
      {"quit", quit, nullptr, nullptr, nullptr, {}},
      {"hide", hide, nullptr, nullptr, nullptr, {}},
      {"toggle-fullscreen", toggle_fullscreen, nullptr, nullptr, nullptr, {}},
  };
  // The last argument becomes the `gpointer application` that the handlers cast back.
  g_action_map_add_action_entries(G_ACTION_MAP(application), kActions, G_N_ELEMENTS(kActions), application);
  static const struct {
    const char* action;
    // GTK reads the keys up to a null entry, so the second slot is the terminator. A second key
    // for an action needs a third slot.
    const char* keys[2];
  } kKeys[] = {{"app.quit", {"<Control>q", nullptr}},
               {"app.hide", {"<Control>h", nullptr}},
               {"app.toggle-fullscreen", {"F11", nullptr}}};
  for (const auto& binding : kKeys) gtk_application_set_accels_for_action(application, binding.action, binding.keys);
}

}  // namespace plumo
