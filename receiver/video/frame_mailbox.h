// A one-slot hand-over of decoded frames from a streaming thread to the main
// thread. The producer never waits and nothing queues: a frame put before the
// previous one was taken replaces it, so the consumer always gets the newest
// frame and a slow display drops frames instead of falling behind.
// Lock-free: the slot is one atomic pointer.
#ifndef PLUMO_RECEIVER_VIDEO_FRAME_MAILBOX_H
#define PLUMO_RECEIVER_VIDEO_FRAME_MAILBOX_H

#include <atomic>
#include <memory>

namespace plumo {

template <typename Frame>
class FrameMailbox {
 public:
  FrameMailbox() = default;
  FrameMailbox(const FrameMailbox &) = delete;
  FrameMailbox &operator=(const FrameMailbox &) = delete;
  ~FrameMailbox() { delete slot_.exchange(nullptr); }

  // Any thread. Leaves `frame` for the consumer; returns false when it
  // replaced (and freed) a frame that was never taken.
  bool put(std::unique_ptr<Frame> frame) {
    std::unique_ptr<Frame> replaced(slot_.exchange(frame.release(), std::memory_order_acq_rel));
    return replaced == nullptr;
  }

  // Any thread. The newest frame not taken yet, or null.
  std::unique_ptr<Frame> take() { return std::unique_ptr<Frame>(slot_.exchange(nullptr, std::memory_order_acq_rel)); }

  // Whether the consumer has taken everything put so far.
  bool empty() const { return slot_.load(std::memory_order_acquire) == nullptr; }

 private:
  std::atomic<Frame *> slot_{nullptr};
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_FRAME_MAILBOX_H
