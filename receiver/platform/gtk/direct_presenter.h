// The software display path of one video layer: each decoded frame is
// converted and scaled once, straight into shared memory at the layer's
// on-screen size, and put on the window by the X server, on a thread of the
// layer's own. No GL and no GTK pass is involved, so a frame costs one
// conversion and one copy however large the window (on software OpenGL a
// single GTK pass over a full-HD window costs more than a frame's budget).
//
// A frame is presented when it arrives, without waiting for the main thread
// or a frame clock. Newest frame wins: a frame arriving while another is
// being presented replaces any not presented yet, and nothing queues.
//
// Where to draw (the window and the layer's rectangle in it) comes from the
// main thread. The picture last put on screen is kept, with the picture's
// pixels from under the page beside it, so that GTK can draw the bare picture
// when it repaints the window for its own reasons. Those pixels are put back
// only into that rare copy, never into the image itself: the next frame is
// converted over all of it anyway.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_PRESENTER_H
#define PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_PRESENTER_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "receiver/platform/gtk/frame_intake.h"
#include "receiver/platform/gtk/picture_output.h"
#include "receiver/video/frame_converter.h"
#include "receiver/video/i420_frame.h"
#include "receiver/video/i420_frame_copy.h"
#include "receiver/video/nv12_frame.h"
#include "receiver/video/page_overlay.h"
#include "receiver/video/video_layer.h"

namespace plumo {

// Where a layer's picture goes: a rectangle of an X window, in the window's
// pixels (top-left origin), and the picture's quarter turns counter-clockwise.
// An output that holds its own surface takes any window but none, and only
// the size and turn.
struct PresentTarget {
  uint32_t window = 0;  // none: frames are dropped
  int x = 0, y = 0, width = 0, height = 0;
  int quarter_turns = 0;
  bool operator==(const PresentTarget &) const = default;
};

// A copy of the picture on screen: `width` x `height` BGRx pixels, packed.
struct PresentedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

class DirectPresenter final : public FrameIntake {
 public:
  // Connects to the X display `display_name`; null, with the reason, when
  // the display has no MIT-SHM.
  static std::unique_ptr<DirectPresenter> start(const std::string &display_name, std::string *error);
  // Presents through `output`.
  static std::unique_ptr<DirectPresenter> start(std::unique_ptr<PictureOutput> output);
  // Stops the presenting thread; a frame being presented is finished first.
  ~DirectPresenter() override;
  DirectPresenter(const DirectPresenter &) = delete;
  DirectPresenter &operator=(const DirectPresenter &) = delete;

  // Any thread. A change presents the last frame again at the new target.
  void set_target(const PresentTarget &target);
  // Streaming thread: copies `frame` for presentation, replacing a frame not
  // presented yet. Returns false when the frame has unusable planes.
  bool submit(const I420FrameView &frame) override;
  // Any thread: `callback` runs on the presenting thread once for each
  // submitted frame that carries a timestamp, right after its put is done.
  void set_presented_callback(FramePresentedCallback callback);
  // Any thread: `callback` runs once, on the presenting thread, when frames
  // cannot be put on screen for good (no shared memory of the size needed,
  // a window of another pixel layout), with the reason. The presenter gives
  // up then: it keeps the newest frame submitted and presents nothing more,
  // and the layer should draw another way.
  using FailedCallback = std::function<void(const std::string &reason)>;
  void set_failed_callback(FailedCallback callback);
  // Any thread, once the presenter has given up: the newest frame it was
  // given, in NV12 for another way of drawing; null before that, or when it
  // had none.
  std::unique_ptr<Nv12Frame> newest_frame() const;
  // Any thread: whether the previous frame has been taken for presentation
  // (the layer is ready for more).
  bool ready() const override;
  // Any thread: copies the picture last put on screen into `picture`;
  // false when nothing has been presented yet.
  bool copy_presented(PresentedPicture *picture) const;

 private:
  explicit DirectPresenter(std::unique_ptr<PictureOutput> output);
  void run();
  bool page_changed_over_picture() const;
  bool present(const I420FrameCopy &frame, const PresentTarget &target);

  std::unique_ptr<PictureOutput> output_;  // presenting thread only
  FrameConverter converter_;               // presenting thread only

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;                        // guarded
  PresentTarget target_;                         // guarded
  std::unique_ptr<I420FrameCopy> pending_;       // guarded; the frame waiting to be presented
  bool pending_full_ = false;                    // guarded
  bool present_again_ = false;                   // guarded; the target changed under the picture on screen
  bool has_frame_ = false;                       // guarded; working_ holds a frame
  int shown_image_ = -1;                         // guarded; the output image on screen, the page blended in
  std::shared_ptr<const PageImage> shown_page_;  // guarded; the page blended into it
  BgrxImageView shown_{};                        // guarded; its pixels, which only change once it is not shown
  // For each output image, its picture's pixels from under the page; the
  // presenting thread writes the one of the image not shown, and reads of the
  // shown one are guarded.
  PageImage::Saved under_page_[PictureOutput::kImages];
  FramePresentedCallback presented_;        // guarded
  FailedCallback failed_;                   // guarded
  bool given_up_ = false;                   // guarded; from then on working_ is no longer the presenting thread's
  std::unique_ptr<I420FrameCopy> working_;  // presenting thread only
  std::thread thread_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_DIRECT_PRESENTER_H
