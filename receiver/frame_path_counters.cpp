/*
 * Matches shown frames to decoded ones by timestamp under one mutex, so the decoding and drawing
 * threads can report independently and a reader gets a consistent copy of the totals.
 */
#include "frame_path_counters.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace plumo {

void FramePathCounters::frame_decoded(int width, int height, std::optional<int64_t> timestamp_ns,
                                      int64_t decoded_at_ns) {
  std::lock_guard lock(mutex_);
  ++totals_.decoded;
  totals_.width = width;
  totals_.height = height;
  // A frame without a timestamp still counts as decoded but can never be paired, so it never
  // raises `shown`.
  if (!timestamp_ns) return;
  recent_.emplace_back(*timestamp_ns, decoded_at_ns);
  if (recent_.size() > kRememberedFrames) recent_.pop_front();
}

void FramePathCounters::frame_shown(int64_t timestamp_ns, int64_t shown_at_ns) {
  std::lock_guard lock(mutex_);
  // Searching from the newest end pairs a repeated timestamp with its latest decode.
  const auto decoded = std::find_if(recent_.rbegin(), recent_.rend(),
                                    [timestamp_ns](const auto &frame) { return frame.first == timestamp_ns; });
  if (decoded == recent_.rend()) return;
  ++totals_.shown;
  // Both times must come from the same clock; 25,000,000 ns apart adds 0.025 s.
  totals_.display_seconds += static_cast<double>(shown_at_ns - decoded->second) / 1e9;
  // A frame drawn again (an expose) is not shown a second time.
  recent_.erase(std::next(decoded).base());
}

FramePathCounters::Totals FramePathCounters::totals() const {
  std::lock_guard lock(mutex_);
  return totals_;
}

std::string frame_path_line(const FramePathCounters::Totals &totals) {
  char line[96];
  std::snprintf(line, sizeof line, "[PlumoReceiver][frames] decoded=%" PRIu64 " shown=%" PRIu64, totals.decoded,
                totals.shown);
  return line;
}

}  // namespace plumo
