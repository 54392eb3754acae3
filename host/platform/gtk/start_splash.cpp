// Draws the start-up splash over the page until the page draws; see
// start_splash.h.
#include "host/platform/gtk/start_splash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "host/splash/splash_layout.h"

// A widget that wraps the page and paints the splash in its place while `look` is set. Three
// events end that: the page's first visible drawing, a first child in the video stage, or the
// deadline. All of them go through take_down, after which the widget only passes the page's
// drawing through.
G_DECLARE_FINAL_TYPE(PlumoStartSplash, plumo_start_splash, PLUMO, START_SPLASH, GtkWidget)

struct _PlumoStartSplash {
  GtkWidget parent_instance;
  plumo::StartSplashLook* look;  // null once the splash is down
  guint deadline_source;
  GListModel* stage_children;  // watched while the splash is up
};

G_DEFINE_TYPE(PlumoStartSplash, plumo_start_splash, GTK_TYPE_WIDGET)

namespace {

constexpr double kMarkViewBox = 128;  // the mark's path is drawn in a 128 by 128 box

// Frees all that the splash needed: the look, the timer and the watched list. A null look marks
// this as done, so a second call, such as the one from dispose, returns at once.
void take_down(PlumoStartSplash* self) {
  if (!self->look) return;
  delete self->look;
  self->look = nullptr;
  if (self->deadline_source) g_source_remove(self->deadline_source);
  self->deadline_source = 0;
  if (self->stage_children) {
    // The handler holds a bare pointer to this widget, and others may keep the list alive, so it
    // is disconnected before our reference is dropped.
    g_signal_handlers_disconnect_by_data(self->stage_children, self);
    g_clear_object(&self->stage_children);
  }
  // The next frame is then drawn without the splash.
  gtk_widget_queue_draw(GTK_WIDGET(self));
}

gboolean on_deadline(gpointer data) {
  auto* self = PLUMO_START_SPLASH(data);
  // This source ends with the return below. Clearing its id keeps take_down from removing it a
  // second time.
  self->deadline_source = 0;
  std::fprintf(stderr, "plumo-tv: the page drew nothing within %u s; start-up splash taken down\n",
               plumo::kStartSplashDeadlineSeconds);
  take_down(self);
  return G_SOURCE_REMOVE;
}

void on_stage_children_changed(GListModel* children, guint, guint, guint, gpointer data) {
  // The signal also reports removals, so the count decides, not the event.
  if (g_list_model_get_n_items(children) > 0) take_down(PLUMO_START_SPLASH(data));
}

void append_mark_outline(cairo_t* cairo, const std::vector<plumo::PathStep>& outline) {
  for (const auto& step : outline) {
    switch (step.kind) {
      case plumo::PathStep::Kind::Move:
        cairo_move_to(cairo, step.x, step.y);
        break;
      case plumo::PathStep::Kind::Line:
        cairo_line_to(cairo, step.x, step.y);
        break;
      case plumo::PathStep::Kind::Arc: {
        // Cairo draws only circular arcs, so an ellipse is a unit circle in a changed coordinate
        // system: scaled to its radii, then rotated, then moved to its centre. The matrix is put
        // back afterwards so that later steps use the mark's own coordinates; points already in
        // the path stay where they are.
        cairo_matrix_t user;
        cairo_get_matrix(cairo, &user);
        cairo_translate(cairo, step.centre_x, step.centre_y);
        cairo_rotate(cairo, step.rotation);
        cairo_scale(cairo, step.rx, step.ry);
        const double end = step.start_angle + step.sweep;
        // The sign of the sweep picks the direction. From angle 0 with a sweep of -π/2, cairo_arc
        // would raise the end to 3π/2 and draw the long way round, while cairo_arc_negative draws
        // the quarter turn.
        if (step.sweep >= 0) {
          cairo_arc(cairo, 0, 0, 1, step.start_angle, end);
        } else {
          cairo_arc_negative(cairo, 0, 0, 1, step.start_angle, end);
        }
        cairo_set_matrix(cairo, &user);
        break;
      }
      case plumo::PathStep::Kind::Close:
        cairo_close_path(cairo);
        break;
    }
  }
}

void snapshot_splash(const plumo::StartSplashLook& look, double width, double height, GtkSnapshot* snapshot) {
  const auto& backdrop = look.backdrop;
  const GdkRGBA backdrop_rgba{static_cast<float>(backdrop.red), static_cast<float>(backdrop.green),
                              static_cast<float>(backdrop.blue), 1};
  const graphene_rect_t everything = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  gtk_snapshot_append_color(snapshot, &backdrop_rgba, &everything);

  const plumo::SquareBox box = plumo::splash_mark_box(width, height);
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(static_cast<float>(box.x), static_cast<float>(box.y),
                                                    static_cast<float>(box.size), static_cast<float>(box.size));
  cairo_t* cairo = gtk_snapshot_append_cairo(snapshot, &bounds);
  cairo_translate(cairo, box.x, box.y);
  // Maps the mark's box onto the square found for it: in a 256-pixel square the scale is 2, so the
  // point (64, 64) lands 128 pixels in from the corner on both axes.
  cairo_scale(cairo, box.size / kMarkViewBox, box.size / kMarkViewBox);
  append_mark_outline(cairo, look.mark_outline);
  // With the even-odd rule an outline inside another cuts a hole, whichever way either is drawn.
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cairo, look.mark.red, look.mark.green, look.mark.blue);
  cairo_fill(cairo);
  // Ending the context completes the recording that the snapshot node holds.
  cairo_destroy(cairo);
}

// Whether the page's drawing puts anything on screen. A web view draws into
// its node from the start, if only its empty backing store, so the node's
// presence says nothing; its pixels, replayed at a small scale (which keeps
// the cost to a few milliseconds), do.
bool page_shows_anything(GskRenderNode* drawing, int width, int height) {
  constexpr int kReduction = 8;
  // A 1920 by 1080 page is checked as 240 by 135 pixels. The lower bound of 1 keeps a side shorter
  // than 8 pixels from becoming an empty surface.
  const int small_width = std::max(1, width / kReduction), small_height = std::max(1, height / kReduction);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, small_width, small_height);
  cairo_t* cairo = cairo_create(surface);
  cairo_scale(cairo, 1.0 / kReduction, 1.0 / kReduction);
  gsk_render_node_draw(drawing, cairo);
  cairo_destroy(cairo);
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  bool shows = false;
  for (int y = 0; y < small_height && !shows; ++y) {
    // Rows are found by the stride in bytes, which may be more than the width times four.
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    // ARGB32 keeps alpha in the top byte of each native 32-bit pixel. Opaque black, 0xFF000000,
    // thus counts as drawn, while a fully transparent pixel does not. Both loops stop at the first
    // hit.
    for (int x = 0; x < small_width && !shows; ++x) shows = (row[x] >> 24) != 0;  // alpha
  }
  cairo_surface_destroy(surface);
  return shows;
}

void snapshot_frame(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* self = PLUMO_START_SPLASH(widget);
  GtkWidget* page = gtk_widget_get_first_child(widget);
  if (!self->look) {
    if (page) gtk_widget_snapshot_child(widget, page, snapshot);
    return;
  }
  GskRenderNode* drawn = nullptr;
  if (page) {
    // The page is drawn into a snapshot of its own, so its node can be examined before anything
    // reaches the window. The node is null if the page added nothing.
    GtkSnapshot* own = gtk_snapshot_new();
    gtk_widget_snapshot_child(widget, page, own);
    drawn = gtk_snapshot_free_to_node(own);
  }
  const bool page_drawn =
      drawn && page_shows_anything(drawn, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
  if (page_drawn) {
    // The page's first frame: it replaces the splash in this very frame.
    take_down(self);
    gtk_snapshot_append_node(snapshot, drawn);
  }
  // The window's snapshot keeps its own reference to an appended node, so ours is released in
  // either case.
  if (drawn) gsk_render_node_unref(drawn);
  // take_down has deleted the look by now, so the splash drawing below must not be reached.
  if (page_drawn) return;
  snapshot_splash(*self->look, gtk_widget_get_width(widget), gtk_widget_get_height(widget), snapshot);
}

void dispose_splash(GObject* object) {
  // The timer and the list handler point at this widget, so they go first. The children are then
  // unparented, as GTK requires of a widget before it is finalized.
  take_down(PLUMO_START_SPLASH(object));
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(plumo_start_splash_parent_class)->dispose(object);
}

}  // namespace

static void plumo_start_splash_class_init(PlumoStartSplashClass* splash_class) {
  G_OBJECT_CLASS(splash_class)->dispose = dispose_splash;
  GTK_WIDGET_CLASS(splash_class)->snapshot = snapshot_frame;
  // The page fills the frame, whatever size the frame is given.
  gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(splash_class), GTK_TYPE_BIN_LAYOUT);
}

static void plumo_start_splash_init(PlumoStartSplash* self) {
  self->look = nullptr;
  self->deadline_source = 0;
  self->stage_children = nullptr;
}

namespace plumo {

GtkWidget* start_splash_new(GtkWidget* page, GtkWidget* video_stage, const StartSplashLook& look) {
  auto* self = PLUMO_START_SPLASH(g_object_new(plumo_start_splash_get_type(), nullptr));
  // A copy, so the caller's look need not outlive this call; take_down deletes it.
  self->look = new StartSplashLook(look);
  self->deadline_source = g_timeout_add_seconds(kStartSplashDeadlineSeconds, on_deadline, self);
  // Watching a widget's children costs GTK some bookkeeping; it stops when
  // the splash is down and the list is released.
  self->stage_children = gtk_widget_observe_children(video_stage);
  g_signal_connect(self->stage_children, "items-changed", G_CALLBACK(on_stage_children_changed), self);
  // The frame takes over the page's floating reference here and gives it up when dispose unparents
  // the page.
  gtk_widget_set_parent(page, GTK_WIDGET(self));
  gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
  return GTK_WIDGET(self);
}

}  // namespace plumo
