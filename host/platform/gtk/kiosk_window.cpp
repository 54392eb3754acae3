#include "host/platform/gtk/kiosk_window.h"

namespace plumo {

namespace {

constexpr const char* kBlankCursor = "none";
constexpr const char* kCloseRefusedLine = "plumo-tv: kiosk mode keeps the window open: close request refused";

// Main thread, on every close request: handled, so the window stays.
gboolean refuse_close(GtkWindow*, gpointer) {
  g_printerr("%s\n", kCloseRefusedLine);
  return TRUE;
}

void hide_pointer(GtkWidget* widget) {
  GdkCursor* cursor = gtk_widget_get_cursor(widget);
  if (cursor == nullptr || g_strcmp0(gdk_cursor_get_name(cursor), kBlankCursor) != 0) {
    gtk_widget_set_cursor_from_name(widget, kBlankCursor);
  }
}

// Main thread, whenever the web view takes the cursor the page asks for.
void keep_pointer_hidden(GObject* widget, GParamSpec*, gpointer) { hide_pointer(GTK_WIDGET(widget)); }

}  // namespace

void lock_down_for_kiosk(GtkWindow* window, GtkWidget* page) {
  gtk_window_set_decorated(window, FALSE);
  g_signal_connect(window, "close-request", G_CALLBACK(refuse_close), nullptr);
  hide_pointer(GTK_WIDGET(window));
  hide_pointer(page);
  g_signal_connect(page, "notify::cursor", G_CALLBACK(keep_pointer_hidden), nullptr);
}

}  // namespace plumo
