// WebKit's renderer for the page; see page_rendering.h.
#include "host/platform/gtk/page_rendering.h"

#include <gdk/wayland/gdkwayland.h>

#include "receiver/platform/gtk/display_path.h"

namespace plumo {

void choose_page_rendering(GdkDisplay* display) {
  if (!opengl_is_software(display)) return;
  if (GDK_IS_WAYLAND_DISPLAY(display)) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

}  // namespace plumo
