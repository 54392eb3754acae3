// Stage box -> window rectangle; see present_target.h.
#include "receiver/platform/gtk/present_target.h"

#include <cmath>

#include "receiver/video/frame_converter.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace plumo {

// Adds three offsets: the stage's place in its native, the native's place in the surface, and the
// box's in the stage. With 0,40 and 26,23 and a box at 100,50, the result is 126,113. `x` and `y`
// are written only on success, so a caller must check for null first.
GdkSurface *surface_point_of(GtkWidget *stage, const StageBox &box, double *x, double *y) {
  GtkNative *native = gtk_widget_get_native(stage);
  GdkSurface *surface = native ? gtk_native_get_surface(native) : nullptr;
  if (!surface) return nullptr;
  const graphene_point_t stage_origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t in_native;
  if (!gtk_widget_compute_point(stage, GTK_WIDGET(native), &stage_origin, &in_native)) return nullptr;
  double surface_x = 0, surface_y = 0;
  gtk_native_get_surface_transform(native, &surface_x, &surface_y);
  *x = in_native.x + surface_x + box.left;
  *y = in_native.y + surface_y + box.top;
  return surface;
}

PresentTarget present_target_of(GtkWidget *stage, const StageBox &box, int32_t degrees) {
#ifdef GDK_WINDOWING_X11
  double x = 0, y = 0;
  GdkSurface *surface = surface_point_of(stage, box, &x, &y);
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return {};
  const int scale = gdk_surface_get_scale_factor(surface);
  // The position is rounded after scaling, to keep fractions that matter in window pixels: 10.4 at
  // scale 2 gives 21, not 20.
  return PresentTarget{
      .window = static_cast<uint32_t>(gdk_x11_surface_get_xid(surface)),
      .x = static_cast<int>(std::lround(x * scale)),
      .y = static_cast<int>(std::lround(y * scale)),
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
