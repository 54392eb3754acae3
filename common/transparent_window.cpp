// The transparent window style; see transparent_window.h.
#include "common/transparent_window.h"

namespace plumo {
namespace {

constexpr const char *kTransparentClass = "plumo-transparent";

// Installs the rule on `display` the first time; providers stay for the
// display's life.
void install_transparent_style(GdkDisplay *display) {
  static constexpr const char *kInstalledKey = "plumo-transparent-style";
  if (g_object_get_data(G_OBJECT(display), kInstalledKey) != nullptr) return;
  GtkCssProvider *provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, "window.plumo-transparent { background: transparent; }", -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data_full(G_OBJECT(display), kInstalledKey, provider, g_object_unref);
}

}  // namespace

void make_window_background_transparent(GtkWindow *window) {
  install_transparent_style(gtk_widget_get_display(GTK_WIDGET(window)));
  gtk_widget_add_css_class(GTK_WIDGET(window), kTransparentClass);
}

}  // namespace plumo
