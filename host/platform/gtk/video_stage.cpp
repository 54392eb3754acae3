// A size-neutral frame around the video stage; see video_stage.h.
#include "host/platform/gtk/video_stage.h"

#include "receiver/platform/gtk/gtk_video_stage.h"

G_DECLARE_FINAL_TYPE(PlumoStageFrame, plumo_stage_frame, PLUMO, STAGE_FRAME, GtkWidget)

struct _PlumoStageFrame {
  GtkWidget parent_instance;
};

G_DEFINE_TYPE(PlumoStageFrame, plumo_stage_frame, GTK_TYPE_WIDGET)

namespace {

// Reports 0 for minimum and natural size without asking the child, so the layers' extent never
// reaches the window. A baseline of -1 tells GTK there is none.
void measure_nothing(GtkWidget*, GtkOrientation, int, int* minimum, int* natural, int* minimum_baseline,
                     int* natural_baseline) {
  *minimum = *natural = 0;
  *minimum_baseline = *natural_baseline = -1;
}

void fill_with_child(GtkWidget* frame, int width, int height, int baseline) {
  if (GtkWidget* child = gtk_widget_get_first_child(frame))
    gtk_widget_allocate(child, width, height, baseline, nullptr);
}

// Each unparent takes the first child off the list, so the loop ends, and a repeated dispose finds
// nothing to do. GTK 4 expects a widget to unparent its children itself, before the parent class's
// dispose runs.
void dispose_frame(GObject* object) {
  while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(object))) gtk_widget_unparent(child);
  G_OBJECT_CLASS(plumo_stage_frame_parent_class)->dispose(object);
}

}  // namespace

static void plumo_stage_frame_class_init(PlumoStageFrameClass* frame_class) {
  G_OBJECT_CLASS(frame_class)->dispose = dispose_frame;
  GTK_WIDGET_CLASS(frame_class)->measure = measure_nothing;
  GTK_WIDGET_CLASS(frame_class)->size_allocate = fill_with_child;
}

static void plumo_stage_frame_init(PlumoStageFrame*) {}

namespace plumo {

GtkWidget* create_video_stage(GtkWindow* window) {
  GtkWidget* frame = GTK_WIDGET(g_object_new(plumo_stage_frame_get_type(), nullptr));
  GtkWidget* stage = gtk_fixed_new();
  // Parenting sinks the stage's floating reference, so the frame owns the stage from here on.
  gtk_widget_set_parent(stage, frame);
  // With a requested size of 0, the frame depends on expansion to be given the spare space.
  gtk_widget_set_hexpand(frame, TRUE);
  gtk_widget_set_vexpand(frame, TRUE);
  set_window_video_stage(window, stage);
  return frame;
}

}  // namespace plumo
