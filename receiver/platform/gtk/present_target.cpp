// Stage box -> X window rectangle; see present_target.h.
#include "receiver/platform/gtk/present_target.h"

#include <cmath>

#include "receiver/video/frame_converter.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace plumo {

PresentTarget present_target_of(GtkWidget *stage, const StageBox &box, int32_t degrees) {
#ifdef GDK_WINDOWING_X11
  // The native is the nearest ancestor with a surface of its own. A stage outside any window has
  // none, and a Wayland surface fails the X11 test, so both give the empty target.
  GtkNative *native = gtk_widget_get_native(stage);
  GdkSurface *surface = native ? gtk_native_get_surface(native) : nullptr;
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return {};
  const graphene_point_t stage_origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t in_native;
  if (!gtk_widget_compute_point(stage, GTK_WIDGET(native), &stage_origin, &in_native)) return {};
  double surface_x = 0, surface_y = 0;
  gtk_native_get_surface_transform(native, &surface_x, &surface_y);
  const int scale = gdk_surface_get_scale_factor(surface);
  // The offsets are summed in logical units and scaled before the single rounding: 10.5 + 0 + 4 at
  // scale 2 gives 29. Rounding each offset first could shift the picture by a pixel or more at
  // higher scales.
  return PresentTarget{
      .window = static_cast<uint32_t>(gdk_x11_surface_get_xid(surface)),
      .x = static_cast<int>(std::lround((in_native.x + surface_x + box.left) * scale)),
      .y = static_cast<int>(std::lround((in_native.y + surface_y + box.top) * scale)),
      .width = box.width * scale,
      .height = box.height * scale,
      .quarter_turns = quarter_turns_of(degrees),
  };
#else
  (void)stage, (void)box, (void)degrees;
  return {};
#endif
}

}  // namespace plumo
