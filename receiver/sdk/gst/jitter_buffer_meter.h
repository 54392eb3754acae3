// Measures what webrtcbin does not report: how long media spends in one RTP
// jitter buffer. Pad probes on the buffer's input and output feed it; the
// statistics report reads it. A unit is a video frame (all packets sharing an
// RTP timestamp, complete when its marker packet leaves) or an audio packet
// (weighted by its samples). Its delay runs from the arrival of its first
// packet to the departure of its last, as the W3C jitterBufferDelay defines.
// Thread-safe: probes run on streaming threads, reports on webrtcbin's.
#ifndef PLUMO_RECEIVER_SDK_GST_JITTER_BUFFER_METER_H
#define PLUMO_RECEIVER_SDK_GST_JITTER_BUFFER_METER_H

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace plumo::gst {

struct JitterBufferFigures {
  std::string kind;    // "audio" or "video", from the buffer's caps
  int clock_rate = 0;  // RTP clock rate, from the buffer's caps
  uint32_t ssrc = 0;
  double total_delay_seconds = 0;  // cumulative
  uint64_t emitted_count = 0;      // frames (video) or samples (audio)
  // The last unit that left the buffer: its RTP timestamp and when it left.
  std::optional<std::pair<uint32_t, int64_t>> last_emitted;  // (rtp timestamp, time in ns)
};

class JitterBufferMeter {
 public:
  void set_media(std::string kind, int clock_rate);
  // A packet entered the buffer at `now_ns` (monotonic clock).
  void on_packet_in(uint32_t ssrc, uint32_t rtp_timestamp, int64_t now_ns);
  // A packet left the buffer. `completes_unit` is true for the last packet of
  // a unit; `weight` is how many frames or samples that unit counts for.
  void on_packet_out(uint32_t ssrc, uint32_t rtp_timestamp, bool completes_unit, uint64_t weight, int64_t now_ns);

  JitterBufferFigures figures() const;

 private:
  static constexpr size_t kMaxPendingUnits = 256;

  mutable std::mutex mutex_;
  JitterBufferFigures figures_;                       // guarded by mutex_
  std::deque<std::pair<uint32_t, int64_t>> pending_;  // (rtp timestamp, first arrival), guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_JITTER_BUFFER_METER_H
