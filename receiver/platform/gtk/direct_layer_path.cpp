// The direct display path; see direct_layer_path.h.
#include "receiver/platform/gtk/direct_layer_path.h"

#include "receiver/platform/gtk/direct_video_widget.h"
#include "receiver/platform/gtk/present_target.h"

namespace plumo {
namespace {

// How long frames must have stopped before the widget takes the last
// picture for GTK's own repaints (see settle_later).
constexpr guint kSettleMs = 200;

}  // namespace

std::unique_ptr<DirectLayerPath> DirectLayerPath::start(GdkDisplay *display, std::string *problem) {
  std::shared_ptr<DirectPresenter> presenter = DirectPresenter::start(gdk_display_get_name(display), problem);
  if (!presenter) return nullptr;
  return std::unique_ptr<DirectLayerPath>(new DirectLayerPath(std::move(presenter)));
}

DirectLayerPath::DirectLayerPath(std::shared_ptr<DirectPresenter> presenter)
    : PresenterLayerPath(std::move(presenter)), widget_(g_object_ref_sink(direct_video_widget_new(presenter_))) {}

DirectLayerPath::~DirectLayerPath() {
  if (settle_source_) g_source_remove(settle_source_);
  g_object_unref(widget_);
}

GtkWidget *DirectLayerPath::widget() const { return widget_; }

void DirectLayerPath::placed(GtkWidget *stage, const StageBox &box, int32_t degrees, bool changed) {
  presenter_->set_target(present_target_of(stage, box, degrees));
  if (changed) settle_later();
}

void DirectLayerPath::detached() { presenter_->set_target({}); }

void DirectLayerPath::show_newest() { settle_later(); }

// After each frame, move and turn. GTK keeps the widget's drawing until the
// widget is queued for drawing again, and queueing it per frame would make
// GTK repaint the window per frame, the cost this path avoids. So a repaint
// while frames flow may show the widget's older picture until the next frame
// is put over it; once frames stop for a moment the widget is queued once, so
// its drawing holds the last picture.
void DirectLayerPath::settle_later() {
  if (settle_source_) g_source_remove(settle_source_);
  settle_source_ = g_timeout_add(
      kSettleMs,
      [](gpointer data) -> gboolean {
        auto *self = static_cast<DirectLayerPath *>(data);
        self->settle_source_ = 0;
        gtk_widget_queue_draw(self->widget_);
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace plumo
