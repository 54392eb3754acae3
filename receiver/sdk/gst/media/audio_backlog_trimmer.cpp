#include "receiver/sdk/gst/media/audio_backlog_trimmer.h"

#include <algorithm>
#include <utility>

namespace plumo::gst {

AudioBacklogTrimmer::Verdict AudioBacklogTrimmer::add(const Packet &packet) {
  if (to_skip_ns_ > 0) {
    // Rounded to the nearest packet: a packet is skipped while at least half of it is still due.
    if (2 * to_skip_ns_ < packet.duration_ns) return finish_trim(packet, false);
    to_skip_ns_ -= packet.duration_ns;
    skipped_ns_ += packet.duration_ns;
    if (2 * to_skip_ns_ >= packet.duration_ns) return {true, std::nullopt};
    return finish_trim(packet, true);
  }
  if (!window_start_ns_) start_window(packet.left_at_ns);
  least_excess_ns_ = std::min(least_excess_ns_, packet.waited_ns - packet.held_ns);
  if (packet.left_at_ns - *window_start_ns_ < kWindowNs) return {};
  const int64_t excess = least_excess_ns_;
  start_window(packet.left_at_ns);
  if (packet.duration_ns <= 0 || 2 * excess < packet.duration_ns) return {};
  to_skip_ns_ = excess;
  return add(packet);
}

AudioBacklogTrimmer::Verdict AudioBacklogTrimmer::finish_trim(const Packet &packet, bool skip) {
  to_skip_ns_ = 0;
  // The packets that waited before the trim say nothing about the wait after it.
  start_window(packet.left_at_ns);
  return {skip, std::exchange(skipped_ns_, 0)};
}

void AudioBacklogTrimmer::start_window(int64_t at_ns) {
  window_start_ns_ = at_ns;
  least_excess_ns_ = std::numeric_limits<int64_t>::max();
}

}  // namespace plumo::gst
