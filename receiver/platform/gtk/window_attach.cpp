#include "receiver/platform/gtk/window_attach.h"

#include <webkit/webkit.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "receiver/log.h"

namespace plumo {
namespace {

constexpr const char *kTransparentClass = "plumo-transparent";

void install_transparent_style(GdkDisplay *display) {
  static GtkCssProvider *provider = nullptr;  // one per process, kept for its life
  if (provider != nullptr) return;
  provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, "window.plumo-transparent { background: transparent; }", -1);
  gtk_style_context_add_provider_for_display(display, GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A widget's extent in its parent, written as "{{x, y}, {width, height}}".
std::string frame_text(GtkWidget *widget) {
  graphene_rect_t bounds;
  GtkWidget *parent = gtk_widget_get_parent(widget);
  if (parent == nullptr || !gtk_widget_compute_bounds(widget, parent, &bounds)) {
    graphene_rect_init(&bounds, 0, 0, 0, 0);
  }
  char text[128];
  std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", bounds.origin.x, bounds.origin.y, bounds.size.width,
                bounds.size.height);
  return text;
}

void visit_below(GtkWidget *widget) {
  for (GtkWidget *child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    log_line("[plumo_receiver_c] subview: %s frame=%s", G_OBJECT_TYPE_NAME(child), frame_text(child).c_str());
    if (WEBKIT_IS_WEB_VIEW(child)) {
      const GdkRGBA transparent{0, 0, 0, 0};
      webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(child), &transparent);
      log_line("[plumo_receiver_c] WebKitWebView background disabled");
    }
    visit_below(child);
  }
}

GtkWidget *find_named(GtkWidget *widget, const char *name) {
  for (GtkWidget *child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (std::strcmp(gtk_widget_get_name(child), name) == 0) return child;
    if (GtkWidget *found = find_named(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

GtkWidget *find_video_stage(GtkWidget *content) {
  if (std::strcmp(gtk_widget_get_name(content), kVideoStageName) == 0) return content;
  return find_named(content, kVideoStageName);
}

void make_window_transparent(GtkWindow *window, GtkWidget *content) {
  install_transparent_style(gtk_widget_get_display(GTK_WIDGET(window)));
  gtk_widget_add_css_class(GTK_WIDGET(window), kTransparentClass);
  visit_below(content);
}

}  // namespace plumo
