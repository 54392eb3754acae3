// What a receiver asks of the surface that shows its decoded video. The
// receiver owns one layer from its first attach to its destroy; keeping the
// calls behind this interface lets the receiver's logic be tested against a
// fake while PlumoVideoLayer draws on the window for real.
//
// Every call may come from any thread and returns without waiting: widget
// work is queued on the main queue in call order.
// display_frame is called on a media streaming thread. The frame-presented
// notification runs on the thread that draws: the main thread on the OpenGL
// path, the presenting thread on the direct path. The attached notification
// runs on the main thread.
#ifndef PLUMO_RECEIVER_VIDEO_VIDEO_LAYER_H
#define PLUMO_RECEIVER_VIDEO_VIDEO_LAYER_H

#include <cstdint>
#include <functional>
#include <memory>

#include "receiver/video/i420_frame.h"
#include "receiver/video/video_rect.h"
#include "receiver/video/video_stage.h"

namespace plumo {

// A frame's picture has reached the screen: the frame's timestamp
// (I420FrameView::timestamp_ns) and when it was drawn, in nanoseconds of the
// monotonic clock (g_get_monotonic_time's). Once per frame drawn; frames
// dropped before drawing, and frames without a timestamp, are not reported.
using FramePresentedCallback = std::function<void(int64_t timestamp_ns, int64_t presented_at_ns)>;

// An attach that was asked for has put the layer on its stage.
using AttachedCallback = std::function<void()>;

class VideoLayer {
 public:
  virtual ~VideoLayer() = default;

  // Puts the layer beneath everything else on `stage`, the stage the host's
  // window was given, filling it until a custom frame is set. Attaching while
  // attached moves the layer to the new stage.
  virtual void attach_to_stage(std::shared_ptr<VideoStage> stage) = 0;
  // Takes the layer off its stage; nothing when not attached.
  virtual void detach() = 0;
  // Who hears of each attach_to_stage once the layer is on the stage (never
  // of one whose stage could not take it); replaces any earlier callback.
  virtual void set_attached_callback(AttachedCallback callback) = 0;

  // Places the layer at `frame` (content coordinates, bottom-left origin).
  virtual void set_custom_frame(const VideoRect &frame) = 0;
  // Returns the layer to filling its stage.
  virtual void clear_custom_frame() = 0;
  // Turns the picture about the layer's centre; positive degrees turn
  // counter-clockwise on screen.
  virtual void set_rotation_degrees(int32_t degrees) = 0;

  // Shows `frame` as soon as possible, or drops it when the layer is not
  // attached or still busy with an earlier frame; a frame that follows the
  // one before it within a display refresh is shown a refresh after it. The
  // planes are read (or copied) before the call returns. A frame whose planes could not be obtained is passed
  // with null plane pointers: it is counted and then dropped.
  virtual void display_frame(const I420FrameView &frame) = 0;

  // Who hears of each frame that reaches the screen; replaces any earlier
  // callback.
  virtual void set_presented_callback(FramePresentedCallback callback) = 0;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_VIDEO_LAYER_H
