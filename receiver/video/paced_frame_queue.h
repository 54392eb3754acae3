// The short line of decoded frames in front of a video layer's display path,
// paced by PresentationPacing: a frame that may go out at once is handed to
// the display path on the calling (streaming) thread, with no copy and no
// thread hand-over, so that in-order frames are shown as soon as they are
// decoded; a frame of a burst is copied and waits, and a thread of the
// queue's own hands it over when it is due. The display path still keeps
// only the newest frame it was given; the pacing makes sure that it is given
// the frames of a burst one refresh apart, rather than all within one.
//
// Thread-safe: frames come from the streaming thread; the sink is called on
// that thread or on the queue's, one call at a time and in the order the
// frames came.
#ifndef PLUMO_RECEIVER_VIDEO_PACED_FRAME_QUEUE_H
#define PLUMO_RECEIVER_VIDEO_PACED_FRAME_QUEUE_H

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "receiver/video/i420_frame.h"
#include "receiver/video/i420_frame_copy.h"
#include "receiver/video/presentation_pacing.h"

namespace plumo {

class PacedFrameQueue {
 public:
  // Takes a frame to the display; its planes are valid during the call only.
  using Sink = std::function<void(const I420FrameView &frame)>;

  struct Counts {
    uint64_t at_once = 0;  // handed over as they came
    uint64_t paced = 0;    // handed over after a wait
    uint64_t dropped = 0;  // would have held the picture back too long
  };

  explicit PacedFrameQueue(Sink sink);
  // Stops the queue's thread; frames still waiting are dropped.
  ~PacedFrameQueue();
  PacedFrameQueue(const PacedFrameQueue &) = delete;
  PacedFrameQueue &operator=(const PacedFrameQueue &) = delete;

  // Streaming thread: hands `frame` over now or copies it to wait. A frame
  // with unreadable planes goes to the sink at once, unpaced (the sink drops it).
  void submit(const I420FrameView &frame);
  Counts counts() const;

 private:
  void run();
  std::unique_ptr<I420FrameCopy> spare_copy();  // under mutex_

  const Sink sink_;
  // Held across each call of the sink, so that a frame handed over at once
  // never overtakes one the queue's thread has taken out of line. Taken
  // before mutex_.
  std::mutex handover_mutex_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  PresentationPacing pacing_;                           // guarded by mutex_
  std::deque<std::unique_ptr<I420FrameCopy>> waiting_;  // guarded; oldest first
  std::vector<std::unique_ptr<I420FrameCopy>> spare_;   // guarded; copies to reuse
  Counts counts_;                                       // guarded
  bool stopping_ = false;                               // guarded
  std::thread thread_;                                  // started with the first frame that waits
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_PACED_FRAME_QUEUE_H
