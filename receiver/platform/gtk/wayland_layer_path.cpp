// The subsurface display path; see wayland_layer_path.h.
#include "receiver/platform/gtk/wayland_layer_path.h"

#include <cmath>

#include "receiver/platform/gtk/present_target.h"
#include "receiver/platform/gtk/wayland_shm_output.h"
#include "receiver/video/frame_converter.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

namespace plumo {

std::unique_ptr<WaylandLayerPath> WaylandLayerPath::start(GdkDisplay *display, std::string *problem) {
  std::unique_ptr<WaylandShmOutput> output = WaylandShmOutput::connect(display, problem);
  if (!output) return nullptr;
  WaylandShmOutput *raw = output.get();
  std::shared_ptr<DirectPresenter> presenter = DirectPresenter::start(std::move(output));
  return std::unique_ptr<WaylandLayerPath>(new WaylandLayerPath(std::move(presenter), raw));
}

// The widget draws nothing, since the subsurface lies over its place, but it
// has a drawing: an empty widget adds nothing to the window's drawing, and a
// window with nothing new to draw is not committed, which would leave a new
// subsurface unmapped. So each time the widget is mapped or queued for
// drawing the window is committed, carrying the subsurface's place.
WaylandLayerPath::WaylandLayerPath(std::shared_ptr<DirectPresenter> presenter, WaylandShmOutput *output)
    : PresenterLayerPath(std::move(presenter)), output_(output), widget_(g_object_ref_sink(gtk_drawing_area_new())) {
  gtk_widget_set_name(widget_, "plumo-video-layer");
  gtk_widget_set_can_target(widget_, false);
  gtk_drawing_area_set_draw_func(
      GTK_DRAWING_AREA(widget_), [](GtkDrawingArea *, cairo_t *, int, int, gpointer) {}, nullptr, nullptr);
}

WaylandLayerPath::~WaylandLayerPath() {
  detached();
  g_object_unref(widget_);
}

GtkWidget *WaylandLayerPath::widget() const { return widget_; }

// The subsurface's place is the parent surface's state: the widget is queued
// for drawing, so that GTK commits the window with it.
void WaylandLayerPath::placed(GtkWidget *stage, const StageBox &box, int32_t degrees, bool changed) {
#ifdef GDK_WINDOWING_WAYLAND
  double x = 0, y = 0;
  GdkSurface *surface = surface_point_of(stage, box, &x, &y);
  if (!surface || !GDK_IS_WAYLAND_SURFACE(surface) || !gdk_wayland_surface_get_wl_surface(surface)) {
    detached();
    return;
  }
  const int scale = gdk_surface_get_scale_factor(surface);
  output_->place(gdk_wayland_surface_get_wl_surface(surface), static_cast<int>(std::lround(x)),
                 static_cast<int>(std::lround(y)), scale);
  presenter_->set_target(PresentTarget{
      .window = 1,
      .x = static_cast<int>(std::lround(x * scale)),
      .y = static_cast<int>(std::lround(y * scale)),
      .width = box.width * scale,
      .height = box.height * scale,
      .quarter_turns = quarter_turns_of(degrees),
  });
  if (changed) gtk_widget_queue_draw(widget_);
#else
  (void)stage, (void)box, (void)degrees, (void)changed;
#endif
}

void WaylandLayerPath::detached() {
  presenter_->set_target({});
  output_->place(nullptr, 0, 0, 1);
}

void WaylandLayerPath::show_newest() {}

}  // namespace plumo
