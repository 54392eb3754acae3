// Preparing a GTK window for a receiver's video; see window_attach.h.
#include "receiver/platform/gtk/window_attach.h"

#include <webkit/webkit.h>

#include <cstdio>
#include <string>

#include "common/transparent_window.h"
#include "receiver/log.h"
#include "receiver/platform/gtk/gtk_video_stage.h"

namespace plumo {
namespace {

// A widget's extent in its parent, written as "{{x, y}, {width, height}}".
std::string frame_text(GtkWidget *widget) {
  graphene_rect_t bounds;
  GtkWidget *parent = gtk_widget_get_parent(widget);
  // A widget without a parent, or one whose bounds cannot be computed, is logged with a zero
  // rectangle rather than left out.
  if (parent == nullptr || !gtk_widget_compute_bounds(widget, parent, &bounds)) {
    graphene_rect_init(&bounds, 0, 0, 0, 0);
  }
  char text[128];
  // %g drops trailing zeros, so an extent of 640 by 360 at (10, 20.5) reads "{{10, 20.5}, {640,
  // 360}}".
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
    // The walk goes on below web views too, so one nested deeper is still found.
    visit_below(child);
  }
}

}  // namespace

std::shared_ptr<VideoStage> prepare_window_for_video(GtkWindow *window, MainQueue &main_queue) {
  GtkWidget *content = gtk_window_get_child(window);
  if (content == nullptr) {
    log_line("[plumo_receiver_c] ERROR: GtkWindow has no content view");
    return nullptr;
  }
  std::shared_ptr<GtkVideoStage> stage = window_video_stage(window);
  if (stage == nullptr) {
    log_line("[plumo_receiver_c] ERROR: GtkWindow has no video stage \"%s\"", kVideoStageName);
    return nullptr;
  }
  // The closure captures bare pointers and may run after the caller has let go of the window.
  // These references keep both widgets alive until then; the closure drops them as its last step,
  // so each must be matched there.
  g_object_ref(window);
  g_object_ref(content);
  main_queue.post([window, content] {
    // GTK widgets are changed only in this closure, on the main queue; the caller gets the stage
    // back before any of it has necessarily run.
    make_window_background_transparent(window);
    visit_below(content);
    g_object_unref(content);
    g_object_unref(window);
  });
  return stage;
}

}  // namespace plumo
