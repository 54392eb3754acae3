// Loads the page after the window's first frame; see first_frame_load.h.
#include "host/platform/gtk/first_frame_load.h"

#include "common/gobject_ptr.h"

namespace plumo {

namespace {

// One pending load; whichever of the first frame and the wait comes first
// loads the page and ends the other.
struct PendingLoad {
  GObjectPtr<WebKitWebView> web_view;
  std::string url;
  GObjectPtr<GdkFrameClock> clock;
  gulong painted_handler = 0;
  guint wait_source = 0;
};

void load_now(PendingLoad* pending) {
  if (pending->painted_handler) g_signal_handler_disconnect(pending->clock.get(), pending->painted_handler);
  if (pending->wait_source) g_source_remove(pending->wait_source);
  webkit_web_view_load_uri(pending->web_view.get(), pending->url.c_str());
  delete pending;
}

}  // namespace

void load_after_first_frame(GtkWindow* window, WebKitWebView* web_view, std::string url) {
  auto* pending = new PendingLoad;
  pending->web_view.reset(WEBKIT_WEB_VIEW(g_object_ref(web_view)));
  pending->url = std::move(url);
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window))) {
    pending->clock.reset(GDK_FRAME_CLOCK(g_object_ref(clock)));
    pending->painted_handler = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(load_now), pending);
  }
  pending->wait_source = g_timeout_add(
      kFirstFrameWaitMilliseconds,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<PendingLoad*>(data);
        p->wait_source = 0;
        load_now(p);
        return G_SOURCE_REMOVE;
      },
      pending);
}

}  // namespace plumo
