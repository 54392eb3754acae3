// One way for a video layer's frames to reach the screen: the widget that
// stands for the layer on the stage, and what is done with the frames. The
// layer (PlumoVideoLayer) places the widget on the stage and hands frames to
// the path's intake; the path shows them. OpenGlLayerPath draws them in a
// GtkGLArea, DirectLayerPath puts them on the window through X11 shared
// memory, WaylandLayerPath on a subsurface of Wayland shared-memory buffers.
//
// Main thread only, destroyed there too; only the intake is shared with the
// streaming thread.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_LAYER_PATH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_LAYER_PATH_H

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

#include "receiver/platform/gtk/frame_intake.h"
#include "receiver/video/layer_geometry.h"
#include "receiver/video/nv12_frame.h"
#include "receiver/video/video_layer.h"

namespace plumo {

class LayerPath {
 public:
  virtual ~LayerPath() = default;

  // The widget the layer puts on its stage.
  virtual GtkWidget *widget() const = 0;
  // Where the streaming thread gives frames to this path.
  virtual std::shared_ptr<FrameIntake> intake() const = 0;

  // The layer stands at `box` on `stage` with its picture turned by
  // `degrees`; `changed` when it moved, was resized or turned since the last
  // call.
  virtual void placed(GtkWidget *stage, const StageBox &box, int32_t degrees, bool changed) = 0;
  // The layer left its stage.
  virtual void detached() = 0;
  // Frames have arrived and the layer has been placed for them: shows the
  // newest.
  virtual void show_newest() = 0;
  // The newest frame given and not shown, taken from the path (null when
  // there is none).
  virtual std::unique_ptr<Nv12Frame> take_unshown() = 0;

  // Turns the picture; positive degrees counter-clockwise on screen. True
  // when the turn shows only once the layer is placed again (the path then
  // learns the degrees from placed()).
  virtual bool turn(int32_t degrees) = 0;
  // Who hears of each frame that reaches the screen, on the thread that
  // draws it.
  virtual void set_presented_callback(FramePresentedCallback callback) = 0;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_LAYER_PATH_H
