// Publishes the page's drawing for the direct video path; see page_capture.h.
#include "host/platform/gtk/page_capture.h"

#include <cmath>
#include <memory>

#include "receiver/platform/gtk/display_path.h"
#include "receiver/video/page_overlay.h"

G_DECLARE_FINAL_TYPE(PlumoPageCapture, plumo_page_capture, PLUMO, PAGE_CAPTURE, GtkWidget)

struct _PlumoPageCapture {
  GtkWidget parent_instance;
  GskRenderNode* published_node;  // the drawing last published, to skip unchanged ones
};

G_DEFINE_TYPE(PlumoPageCapture, plumo_page_capture, GTK_TYPE_WIDGET)

namespace {

// Replays `node` (the page, in the frame's coordinates) into an image of the
// frame's size in window pixels and publishes it.
void publish(GtkWidget* frame, GskRenderNode* node) {
  GtkNative* native = gtk_widget_get_native(frame);
  if (!native) return;
  const int scale = gtk_widget_get_scale_factor(frame);
  const int width = gtk_widget_get_width(frame) * scale, height = gtk_widget_get_height(frame) * scale;
  if (width < 1 || height < 1) return plumo::publish_page_image(nullptr);
  const graphene_point_t frame_origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t in_native;
  if (!gtk_widget_compute_point(frame, GTK_WIDGET(native), &frame_origin, &in_native)) return;
  double surface_x = 0, surface_y = 0;
  gtk_native_get_surface_transform(native, &surface_x, &surface_y);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cairo = cairo_create(surface);
  cairo_scale(cairo, scale, scale);
  gsk_render_node_draw(node, cairo);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  plumo::publish_page_image(std::make_shared<plumo::PageImage>(
      static_cast<int>(std::lround((in_native.x + surface_x) * scale)),
      static_cast<int>(std::lround((in_native.y + surface_y) * scale)), width, height,
      cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface)));
  cairo_surface_destroy(surface);
}

void snapshot_page(GtkWidget* widget, GtkSnapshot* snapshot) {
  GtkWidget* page = gtk_widget_get_first_child(widget);
  if (!page) return;
  auto* self = PLUMO_PAGE_CAPTURE(widget);
  if (plumo::display_path(gtk_widget_get_display(widget)) != plumo::DisplayPath::Direct) {
    gtk_widget_snapshot_child(widget, page, snapshot);
    return;
  }
  GtkSnapshot* own = gtk_snapshot_new();
  gtk_widget_snapshot_child(widget, page, own);
  GskRenderNode* node = gtk_snapshot_free_to_node(own);
  if (!node) {
    if (self->published_node) plumo::publish_page_image(nullptr);
    g_clear_pointer(&self->published_node, gsk_render_node_unref);
    return;
  }
  if (node != self->published_node) {
    publish(widget, node);
    g_clear_pointer(&self->published_node, gsk_render_node_unref);
    self->published_node = gsk_render_node_ref(node);
  }
  gtk_snapshot_append_node(snapshot, node);
  gsk_render_node_unref(node);
}

void measure_page(GtkWidget* widget, GtkOrientation orientation, int for_size, int* minimum, int* natural,
                  int* minimum_baseline, int* natural_baseline) {
  *minimum = *natural = 0;
  *minimum_baseline = *natural_baseline = -1;
  if (GtkWidget* page = gtk_widget_get_first_child(widget)) {
    gtk_widget_measure(page, orientation, for_size, minimum, natural, minimum_baseline, natural_baseline);
  }
}

void allocate_page(GtkWidget* widget, int width, int height, int baseline) {
  if (GtkWidget* page = gtk_widget_get_first_child(widget)) gtk_widget_allocate(page, width, height, baseline, nullptr);
}

void dispose_capture(GObject* object) {
  auto* self = PLUMO_PAGE_CAPTURE(object);
  if (self->published_node) plumo::publish_page_image(nullptr);
  g_clear_pointer(&self->published_node, gsk_render_node_unref);
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(plumo_page_capture_parent_class)->dispose(object);
}

}  // namespace

static void plumo_page_capture_class_init(PlumoPageCaptureClass* capture_class) {
  G_OBJECT_CLASS(capture_class)->dispose = dispose_capture;
  GTK_WIDGET_CLASS(capture_class)->snapshot = snapshot_page;
  GTK_WIDGET_CLASS(capture_class)->measure = measure_page;
  GTK_WIDGET_CLASS(capture_class)->size_allocate = allocate_page;
}

static void plumo_page_capture_init(PlumoPageCapture* self) { self->published_node = nullptr; }

namespace plumo {

GtkWidget* page_capture_new(GtkWidget* page) {
  GtkWidget* frame = GTK_WIDGET(g_object_new(plumo_page_capture_get_type(), nullptr));
  gtk_widget_set_parent(page, frame);
  gtk_widget_set_hexpand(frame, TRUE);
  gtk_widget_set_vexpand(frame, TRUE);
  return frame;
}

}  // namespace plumo
