// GSK renderer for the display path; see window_renderer.h.
#include "platform/gtk/window_renderer.h"

#include "receiver/video/display_path.h"

namespace plumo {

void choose_window_renderer(GdkDisplay* display) {
  if (display_path(display) != DisplayPath::Direct) return;
  g_object_set_data_full(G_OBJECT(display), "gsk-renderer", g_strdup("cairo"), g_free);
}

}  // namespace plumo
