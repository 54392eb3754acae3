// The video layer that draws one receiver's decoded video in the application
// window, beneath the transparent web view, at the rectangle and rotation the
// page chooses.
//
// At its first attach the layer takes the display path chosen for the
// process (display_path.h): an OpenGlLayerPath, a DirectLayerPath or a
// WaylandLayerPath. Should the direct or subsurface path fail for good later
// (no shared memory for the window's images, a window of another pixel
// layout, a lost connection), the layer changes to the OpenGL
// path in place, with the newest frame, rather than drop every frame on a
// black window. Either way a newer frame replaces one not yet drawn, so the
// picture is always the newest frame and nothing queues up behind a slow
// display; in front of every path, a short paced line (paced_frame_queue.h)
// spreads the frames of a burst one refresh apart, so that they do not
// replace each other within one refresh. The widget, its placement on the
// stage and the rotation change only on the main thread, in the order
// requested; each frame queues a check there that keeps the layer at its
// rectangle.
//
// Main-thread work goes through the main queue it is given, so that tests can
// drive it by hand. Destroying the object detaches the layer; the queued
// main-thread work keeps what it needs alive until it has run.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_PLUMO_VIDEO_LAYER_H
#define PLUMO_RECEIVER_PLATFORM_GTK_PLUMO_VIDEO_LAYER_H

#include <memory>

#include "receiver/main_queue.h"
#include "receiver/video/paced_frame_queue.h"
#include "receiver/video/video_layer.h"

namespace plumo {

class PlumoVideoLayer final : public VideoLayer {
 public:
  explicit PlumoVideoLayer(std::shared_ptr<MainQueue> main_queue);
  ~PlumoVideoLayer() override;
  PlumoVideoLayer(const PlumoVideoLayer &) = delete;
  PlumoVideoLayer &operator=(const PlumoVideoLayer &) = delete;

  void attach_to_stage(std::shared_ptr<VideoStage> stage) override;
  void detach() override;
  void set_custom_frame(const VideoRect &frame) override;
  void clear_custom_frame() override;
  void set_rotation_degrees(int32_t degrees) override;
  void display_frame(const I420FrameView &frame) override;
  void set_presented_callback(FramePresentedCallback callback) override;
  void set_attached_callback(AttachedCallback callback) override;

  struct State;

 private:
  std::shared_ptr<MainQueue> main_queue_;
  std::shared_ptr<State> state_;
  // Destroyed first: its thread hands frames to state_.
  std::unique_ptr<PacedFrameQueue> paced_frames_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_PLUMO_VIDEO_LAYER_H
