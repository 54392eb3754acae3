// Where on the window a layer's box on the stage lies, in the window's own
// pixels: the stage's offset in the window, the box, the surface's offset
// (client-side decorations) and its scale. Main thread only.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_PRESENT_TARGET_H
#define PLUMO_RECEIVER_PLATFORM_GTK_PRESENT_TARGET_H

#include <gtk/gtk.h>

#include <cstdint>

#include "receiver/platform/gtk/direct_presenter.h"
#include "receiver/video/layer_geometry.h"

namespace plumo {

// The target for `box` on `stage`, turned by `degrees`; no window when the
// stage is not on a realised X11 window.
PresentTarget present_target_of(GtkWidget *stage, const StageBox &box, int32_t degrees);

// The realised surface `stage` is on, with the top-left of `box` in it in
// surface coordinates in `x`, `y`; null when the stage is on none.
GdkSurface *surface_point_of(GtkWidget *stage, const StageBox &box, double *x, double *y);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_PRESENT_TARGET_H
