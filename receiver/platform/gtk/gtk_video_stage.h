// The video stage on GTK: a GtkFixed in the host's window, beneath the page's
// web view, on which video layers put their widgets. The host makes it and
// hands it to the window (set_window_video_stage); the C interface, which is
// given only the window, takes it from there (window_video_stage), so the
// receiver never searches the host's widgets for it.
//
// The handle holds the widget weakly: the window may go before the receivers
// do.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_GTK_VIDEO_STAGE_H
#define PLUMO_RECEIVER_PLATFORM_GTK_GTK_VIDEO_STAGE_H

#include <gtk/gtk.h>

#include <memory>

#include "receiver/video/video_stage.h"

namespace plumo {

// The widget name of the stage, and the key under which a window carries it.
inline constexpr const char *kVideoStageName = "plumo-video-stage";

class GtkVideoStage final : public VideoStage {
 public:
  explicit GtkVideoStage(GtkWidget *widget);
  ~GtkVideoStage() override;
  GtkVideoStage(const GtkVideoStage &) = delete;
  GtkVideoStage &operator=(const GtkVideoStage &) = delete;

  // A strong reference to the stage's widget, or null once it is gone. Any
  // thread; the widget itself is for the main thread only.
  GtkWidget *ref_widget() const;

 private:
  mutable GWeakRef widget_;
};

// Main thread. Makes `stage` (a GtkFixed inside `window`) the window's video
// stage and names it "plumo-video-stage".
void set_window_video_stage(GtkWindow *window, GtkWidget *stage);

// The window's video stage, or null when the window was given none.
std::shared_ptr<GtkVideoStage> window_video_stage(GtkWindow *window);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_GTK_VIDEO_STAGE_H
