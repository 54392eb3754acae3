// Counts what becomes of the decoded frames, for the statistics panel: how
// many were decoded and shown, at what size, and how long each took from the
// decoder to the screen (display time). The screen reports a shown frame by
// its timestamp, so the decode times of the last few frames are kept to pair
// them; a frame replaced before it was drawn simply never pairs, and one
// drawn again counts once.
//
// The same totals go to the log beside the latency lines, so that a run can
// tell frames lost before decoding (sent but not decoded) from frames the
// display path never showed (decoded but not shown).
//
// Thread-safe: frames are decoded on a streaming thread and shown on the
// thread that draws.
#ifndef PLUMO_RECEIVER_FRAME_PATH_COUNTERS_H
#define PLUMO_RECEIVER_FRAME_PATH_COUNTERS_H

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace plumo {

class FramePathCounters {
 public:
  struct Totals {
    uint64_t decoded = 0;
    uint64_t shown = 0;
    int width = 0;
    int height = 0;
    double display_seconds = 0;  // summed over the shown frames
  };

  void frame_decoded(int width, int height, std::optional<int64_t> timestamp_ns, int64_t decoded_at_ns);
  void frame_shown(int64_t timestamp_ns, int64_t shown_at_ns);
  Totals totals() const;

 private:
  static constexpr size_t kRememberedFrames = 16;

  mutable std::mutex mutex_;
  Totals totals_;                                   // guarded by mutex_
  std::deque<std::pair<int64_t, int64_t>> recent_;  // (timestamp, decoded at), newest last, guarded by mutex_
};

// "[PlumoReceiver][frames] decoded=<count> shown=<count>", the running totals.
std::string frame_path_line(const FramePathCounters::Totals &totals);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_FRAME_PATH_COUNTERS_H
