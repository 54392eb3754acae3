// The paced queue's threads and copies: frames of a burst reach the display
// path in order with their own pictures although the decoder's buffer is
// reused, the first on the decoder's thread; unreadable frames pass at once;
// a queue destroyed with frames waiting stops. When the frames go out is
// presentation_pacing_test's.
#include "receiver/video/paced_frame_queue.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plumo {
namespace {

using std::chrono::steady_clock;

// A 4x2 picture whose samples all read `value`, as a decoder's buffer that is
// written again for each frame.
struct DecoderBuffer {
  std::array<uint8_t, 8> y{};
  std::array<uint8_t, 2> u{}, v{};

  I420FrameView frame(uint8_t value) {
    y.fill(value);
    u.fill(value);
    v.fill(value);
    return I420FrameView{4, 2, y.data(), u.data(), v.data(), 4, 2, 2, {}, value * 33'000'000LL};
  }
};

struct Handed {
  int value;   // -1 for a frame without planes
  bool whole;  // every sample reads the value
  std::thread::id thread;
};

class Recorder {
 public:
  void record(const I420FrameView &frame) {
    Handed handed{-1, true, std::this_thread::get_id()};
    if (frame.y) {
      handed.value = frame.y[0];
      for (int i = 0; i < 8; ++i) handed.whole &= frame.y[i] == frame.y[0];
      for (int i = 0; i < 2; ++i) handed.whole &= frame.u[i] == frame.y[0] && frame.v[i] == frame.y[0];
    }
    std::lock_guard lock(mutex_);
    handed_.push_back(handed);
    changed_.notify_all();
  }
  // The frames handed over once there are `count`, or all within a deadline.
  std::vector<Handed> wait_for(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return handed_.size() >= count; });
    return handed_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Handed> handed_;
};

TEST(PacedFrameQueue, ABurstReachesTheSinkInOrderWithItsOwnPicturesTheFirstOnTheDecodersThread) {
  Recorder recorder;
  PacedFrameQueue queue([&](const I420FrameView &frame) { recorder.record(frame); });
  DecoderBuffer buffer;
  const auto start = steady_clock::now();
  for (uint8_t value = 1; value <= 5; ++value) queue.submit(buffer.frame(value));
  const bool within_a_refresh = steady_clock::now() - start < std::chrono::nanoseconds(PresentationPacing::kRefreshNs);

  const std::vector<Handed> handed = recorder.wait_for(5);
  ASSERT_EQ(handed.size(), 5u);
  for (size_t i = 0; i < handed.size(); ++i) {
    EXPECT_EQ(handed[i].value, static_cast<int>(i) + 1) << "frame " << i;
    EXPECT_TRUE(handed[i].whole) << "frame " << i << " kept its own picture";
  }
  EXPECT_EQ(handed[0].thread, std::this_thread::get_id()) << "the first goes out at once, on the decoder's thread";
  const PacedFrameQueue::Counts counts = queue.counts();
  EXPECT_EQ(counts.at_once + counts.paced, 5u);
  EXPECT_EQ(counts.dropped, 0u);
  // Only where the machine let the five come within a refresh is it a burst.
  if (within_a_refresh) {
    EXPECT_EQ(counts.paced, 4u);
    for (size_t i = 1; i < handed.size(); ++i) EXPECT_NE(handed[i].thread, std::this_thread::get_id()) << i;
  }
}

TEST(PacedFrameQueue, AFrameWithoutPlanesPassesAtOnceUnpaced) {
  Recorder recorder;
  PacedFrameQueue queue([&](const I420FrameView &frame) { recorder.record(frame); });
  DecoderBuffer buffer;
  queue.submit(buffer.frame(1));
  queue.submit(I420FrameView{4, 2, nullptr, nullptr, nullptr, 0, 0, 0, {}, {}});
  const std::vector<Handed> handed = recorder.wait_for(2);
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1].value, -1);
  EXPECT_EQ(handed[1].thread, std::this_thread::get_id());
  EXPECT_EQ(queue.counts().at_once + queue.counts().paced, 1u) << "a frame without planes is not paced";
}

TEST(PacedFrameQueue, DestroyedWithFramesWaitingItStopsAndHandsNothingMoreOver) {
  Recorder recorder;
  size_t handed_at_destroy = 0;
  {
    PacedFrameQueue queue([&](const I420FrameView &frame) { recorder.record(frame); });
    DecoderBuffer buffer;
    for (uint8_t value = 1; value <= 6; ++value) queue.submit(buffer.frame(value));
    handed_at_destroy = queue.counts().at_once + queue.counts().paced;
  }
  const size_t handed = recorder.wait_for(0).size();
  EXPECT_GE(handed, handed_at_destroy);
  EXPECT_LE(handed, 6u);
  EXPECT_EQ(recorder.wait_for(0).size(), handed) << "nothing after the queue is gone";
}

}  // namespace
}  // namespace plumo
