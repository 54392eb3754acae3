#include "jitter_buffer_meter.h"

#include <algorithm>

namespace plumo::gst {
namespace {

// RTP timestamps wrap; a is older than b when b - a, as a signed 32-bit
// distance, is positive.
bool is_older(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a) > 0; }

}  // namespace

void JitterBufferMeter::set_media(std::string kind, int clock_rate) {
  std::lock_guard lock(mutex_);
  figures_.kind = std::move(kind);
  figures_.clock_rate = clock_rate;
}

void JitterBufferMeter::on_packet_in(uint32_t ssrc, uint32_t rtp_timestamp, int64_t now_ns) {
  std::lock_guard lock(mutex_);
  figures_.ssrc = ssrc;
  // Only the first packet of a timestamp sets the arrival time, so later packets of a frame leave
  // the entry as it is.
  const bool known = std::any_of(pending_.rbegin(), pending_.rend(),
                                 [rtp_timestamp](const auto &unit) { return unit.first == rtp_timestamp; });
  if (known) return;
  pending_.emplace_back(rtp_timestamp, now_ns);
  if (pending_.size() > kMaxPendingUnits) pending_.pop_front();
}

void JitterBufferMeter::on_packet_out(uint32_t ssrc, uint32_t rtp_timestamp, bool completes_unit, uint64_t weight,
                                      int64_t now_ns) {
  std::lock_guard lock(mutex_);
  figures_.ssrc = ssrc;
  if (!completes_unit) return;
  auto unit = std::find_if(pending_.begin(), pending_.end(),
                           [rtp_timestamp](const auto &entry) { return entry.first == rtp_timestamp; });
  if (unit != pending_.end()) {
    figures_.total_delay_seconds += static_cast<double>(now_ns - unit->second) / 1e9 * static_cast<double>(weight);
    figures_.emitted_count += weight;
  }
  figures_.last_emitted = std::make_pair(rtp_timestamp, now_ns);
  // This unit and every older one are done (older ones were lost or late).
  std::erase_if(pending_, [rtp_timestamp](const auto &entry) {
    return entry.first == rtp_timestamp || is_older(entry.first, rtp_timestamp);
  });
}

JitterBufferFigures JitterBufferMeter::figures() const {
  std::lock_guard lock(mutex_);
  return figures_;
}

}  // namespace plumo::gst
