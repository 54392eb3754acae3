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
  GskRenderNode* drawn_node;      // what GTK draws for it (null: nothing)
};

G_DEFINE_TYPE(PlumoPageCapture, plumo_page_capture, GTK_TYPE_WIDGET)

namespace {

// The part of the captured page that draws anything, as a node in the
// frame's coordinates: GTK then uploads and blends that part alone, not a
// window-sized image of mostly transparent pixels (each time the page
// changes, and on this path GTK repaints the whole window). The texture
// shares the surface's pixels and keeps the surface alive. Null when the
// page draws nothing.
GskRenderNode* drawn_part(cairo_surface_t* surface, const plumo::PageImage& image, int scale) {
  const plumo::PageImage::Area area = image.drawn_area();
  if (area.width < 1 || area.height < 1) return nullptr;
  const int stride = cairo_image_surface_get_stride(surface);
  const guchar* first = cairo_image_surface_get_data(surface) + static_cast<size_t>(area.y) * stride + area.x * 4;
  GBytes* bytes = g_bytes_new_with_free_func(first, static_cast<size_t>(area.height - 1) * stride + area.width * 4,
                                             reinterpret_cast<GDestroyNotify>(cairo_surface_destroy),
                                             cairo_surface_reference(surface));
  GdkTexture* texture = gdk_memory_texture_new(area.width, area.height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes,
                                               static_cast<gsize>(stride));
  g_bytes_unref(bytes);
  const graphene_rect_t bounds =
      GRAPHENE_RECT_INIT(static_cast<float>(area.x) / scale, static_cast<float>(area.y) / scale,
                         static_cast<float>(area.width) / scale, static_cast<float>(area.height) / scale);
  GskRenderNode* node = gsk_texture_node_new(texture, &bounds);
  g_object_unref(texture);
  return node;
}

// Replays `node` (the page, in the frame's coordinates) into an image of the
// frame's size in window pixels and publishes it. Returns what GTK is to
// draw for the page (see drawn_part), or `node` itself when it was not
// captured.
GskRenderNode* publish(GtkWidget* frame, GskRenderNode* node) {
  GtkNative* native = gtk_widget_get_native(frame);
  if (!native) return gsk_render_node_ref(node);
  const int scale = gtk_widget_get_scale_factor(frame);
  const int width = gtk_widget_get_width(frame) * scale, height = gtk_widget_get_height(frame) * scale;
  if (width < 1 || height < 1) {
    plumo::publish_page_image(nullptr);
    return nullptr;
  }
  const graphene_point_t frame_origin = GRAPHENE_POINT_INIT(0, 0);
  graphene_point_t in_native;
  if (!gtk_widget_compute_point(frame, GTK_WIDGET(native), &frame_origin, &in_native)) {
    return gsk_render_node_ref(node);
  }
  double surface_x = 0, surface_y = 0;
  gtk_native_get_surface_transform(native, &surface_x, &surface_y);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cairo = cairo_create(surface);
  cairo_scale(cairo, scale, scale);
  gsk_render_node_draw(node, cairo);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  auto image = std::make_shared<plumo::PageImage>(static_cast<int>(std::lround((in_native.x + surface_x) * scale)),
                                                  static_cast<int>(std::lround((in_native.y + surface_y) * scale)),
                                                  width, height, cairo_image_surface_get_data(surface),
                                                  cairo_image_surface_get_stride(surface));
  GskRenderNode* drawn = drawn_part(surface, *image, scale);
  cairo_surface_destroy(surface);
  plumo::publish_page_image(std::move(image));
  return drawn;
}

// A page that draws nothing still gives the window a (transparent) node: a
// window whose drawing is empty is not rendered at all, and would keep
// showing whatever was drawn over the page's area before.
void append_nothing_drawn(GtkWidget* widget, GtkSnapshot* snapshot) {
  const GdkRGBA transparent{0, 0, 0, 0};
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(gtk_widget_get_width(widget)),
                                                    static_cast<float>(gtk_widget_get_height(widget)));
  gtk_snapshot_append_color(snapshot, &transparent, &bounds);
}

void snapshot_page(GtkWidget* widget, GtkSnapshot* snapshot) {
  GtkWidget* page = gtk_widget_get_first_child(widget);
  if (!page) return;
  auto* self = PLUMO_PAGE_CAPTURE(widget);
  const plumo::DisplayPath path = plumo::display_path(gtk_widget_get_display(widget));
  if (path != plumo::DisplayPath::Direct && path != plumo::DisplayPath::Subsurface) {
    gtk_widget_snapshot_child(widget, page, snapshot);
    return;
  }
  GtkSnapshot* own = gtk_snapshot_new();
  gtk_widget_snapshot_child(widget, page, own);
  GskRenderNode* node = gtk_snapshot_free_to_node(own);
  if (!node) {
    if (self->published_node) plumo::publish_page_image(nullptr);
    g_clear_pointer(&self->published_node, gsk_render_node_unref);
    g_clear_pointer(&self->drawn_node, gsk_render_node_unref);
    return;
  }
  if (node != self->published_node) {
    g_clear_pointer(&self->drawn_node, gsk_render_node_unref);
    self->drawn_node = publish(widget, node);
    g_clear_pointer(&self->published_node, gsk_render_node_unref);
    self->published_node = gsk_render_node_ref(node);
  }
  if (self->drawn_node) {
    gtk_snapshot_append_node(snapshot, self->drawn_node);
  } else {
    append_nothing_drawn(widget, snapshot);
  }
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
  g_clear_pointer(&self->drawn_node, gsk_render_node_unref);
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

static void plumo_page_capture_init(PlumoPageCapture* self) {
  self->published_node = nullptr;
  self->drawn_node = nullptr;
}

namespace plumo {

GtkWidget* page_capture_new(GtkWidget* page) {
  GtkWidget* frame = GTK_WIDGET(g_object_new(plumo_page_capture_get_type(), nullptr));
  gtk_widget_set_parent(page, frame);
  gtk_widget_set_hexpand(frame, TRUE);
  gtk_widget_set_vexpand(frame, TRUE);
  return frame;
}

}  // namespace plumo
