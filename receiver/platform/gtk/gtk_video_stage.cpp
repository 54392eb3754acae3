// The GTK video stage and how a window carries it; see gtk_video_stage.h.
#include "receiver/platform/gtk/gtk_video_stage.h"

namespace plumo {

// Ties a stage widget to a window through keyed object data: the window owns a shared pointer to
// the stage's handle, lookups return copies of it, and a handle that outlives the widget yields
// null.
GtkVideoStage::GtkVideoStage(GtkWidget *widget) { g_weak_ref_init(&widget_, widget); }

GtkVideoStage::~GtkVideoStage() { g_weak_ref_clear(&widget_); }

GtkWidget *GtkVideoStage::ref_widget() const { return static_cast<GtkWidget *>(g_weak_ref_get(&widget_)); }

void set_window_video_stage(GtkWindow *window, GtkWidget *stage) {
  gtk_widget_set_name(stage, kVideoStageName);
  // A second call for the same window replaces the first handle; the delete function drops only
  // the window's share, so copies already taken stay valid.
  g_object_set_data_full(G_OBJECT(window), kVideoStageName,
                         new std::shared_ptr<GtkVideoStage>(std::make_shared<GtkVideoStage>(stage)),
                         [](gpointer data) { delete static_cast<std::shared_ptr<GtkVideoStage> *>(data); });
}

std::shared_ptr<GtkVideoStage> window_video_stage(GtkWindow *window) {
  const auto *stage =
      static_cast<std::shared_ptr<GtkVideoStage> *>(g_object_get_data(G_OBJECT(window), kVideoStageName));
  return stage != nullptr ? *stage : nullptr;
}

}  // namespace plumo
