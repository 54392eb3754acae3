// When each decoded frame goes to the display. Frames normally arrive one at
// a time and go out at once. After a late packet the jitter buffer lets the
// frames held behind it go together, and they are decoded within a few
// milliseconds; handed over as they come, each would replace the one before
// it within one display refresh, and only the last of the burst would be
// seen. So a frame that comes sooner than a refresh after the one before it
// waits, and the frames of a burst go out one refresh apart, as a browser's
// renderer shows them one per refresh; the queue catches up because frames
// go out faster than the stream makes them (one refresh, or half a frame
// interval for a stream of more than 30 frames a second: on a 60 fps
// stream a frame decoded a few milliseconds early still goes out at once).
// The wait is bounded: when a frame would stand in line for longer than
// three frame intervals (at most 100 ms), the oldest waiting frames are
// dropped instead, so that a long stall costs frames, not a picture that
// lags ever further behind.
//
// Pure logic on times the caller gives (monotonic nanoseconds), so that it
// can be tested without a clock. Not thread-safe: one caller at a time.
#ifndef PLUMO_RECEIVER_VIDEO_PRESENTATION_PACING_H
#define PLUMO_RECEIVER_VIDEO_PRESENTATION_PACING_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace plumo {

class PresentationPacing {
 public:
  // A refresh of a 60 Hz display.
  static constexpr int64_t kRefreshNs = 16'666'667;
  // How long the newest frame may wait behind older ones, in frame intervals
  // of the stream and at most.
  static constexpr int64_t kMaxWaitIntervals = 3;
  static constexpr int64_t kMaxWaitNs = 100'000'000;

  struct Arrival {
    bool show_now = false;  // hand the frame over at once; else it waits, last in line
    size_t dropped = 0;     // how many of the oldest waiting frames to drop first
  };

  // A frame arrived at `now_ns`; `timestamp_ns` is its media time, if known,
  // from which the stream's frame interval is learnt.
  Arrival arrive(int64_t now_ns, std::optional<int64_t> timestamp_ns);
  // When the oldest waiting frame is due; none while no frame waits.
  std::optional<int64_t> next_due_ns() const;
  // The oldest waiting frame was handed over at `now_ns`.
  void shown_waiting(int64_t now_ns);
  size_t waiting() const { return waiting_.size(); }

 private:
  int64_t spacing_ns() const;
  int64_t max_wait_ns() const;
  void learn_interval(std::optional<int64_t> timestamp_ns);

  std::deque<int64_t> waiting_;  // arrival time of each waiting frame, oldest first
  std::optional<int64_t> last_shown_ns_;
  std::optional<int64_t> last_timestamp_ns_;
  std::optional<int64_t> frame_interval_ns_;  // a running average
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_PRESENTATION_PACING_H
