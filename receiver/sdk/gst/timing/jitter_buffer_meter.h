// Measures what webrtcbin does not report: how long media spends in one RTP
// jitter buffer. Pad probes on the buffer's input and output feed it; the
// statistics report reads it. A unit is a video frame (all packets sharing an
// RTP timestamp, complete when its marker packet leaves) or an audio packet
// (weighted by its samples). Its delay runs from the arrival of its first
// packet to the departure of its last, as the W3C jitterBufferDelay defines.
//
// It also names what is played out: a unit keeps its buffer timestamp (PTS)
// through depayloading and decoding, so the meter remembers the PTS and RTP
// timestamp of the units that left recently, and the places where media is
// really heard or seen (the audio device, the painted window) report a PTS
// and a time; the RTP timestamp found for it maps to the sender's clock in
// the statistics. Decoders and resamplers may re-stamp a little, and
// concealment fills gaps, so a PTS between two units is placed by
// extrapolating from the one before it.
// Thread-safe: probes run on streaming threads, reports on webrtcbin's.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_JITTER_BUFFER_METER_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_JITTER_BUFFER_METER_H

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
  // The newest media played out: its RTP timestamp and when it was heard or
  // seen (monotonic ns; a little ahead of now while a device buffer holds it).
  std::optional<std::pair<uint32_t, int64_t>> last_played;  // (rtp timestamp, time in ns)
  std::string encoding;                                     // "VP8", "OPUS", ..., from the buffer's caps
  // Like total_delay_seconds, but from the arrival of each unit's last
  // packet: what the buffer itself held the unit back, without the time a
  // large frame takes to arrive.
  double total_hold_seconds = 0;
};

class JitterBufferMeter {
 public:
  void set_media(std::string kind, int clock_rate, std::string encoding = "");
  // A packet entered the buffer at `now_ns` (monotonic clock).
  void on_packet_in(uint32_t ssrc, uint32_t rtp_timestamp, int64_t now_ns);
  // A packet left the buffer with presentation timestamp `pts_ns` (none when
  // it has none). `completes_unit` is true for the last packet of a unit;
  // `weight` is how many frames or samples that unit counts for.
  void on_packet_out(uint32_t ssrc, uint32_t rtp_timestamp, std::optional<int64_t> pts_ns, bool completes_unit,
                     uint64_t weight, int64_t now_ns);
  // Media with presentation timestamp `pts_ns` was played out at
  // `played_at_ns`. False when no recent unit goes with it (it came from
  // another stream, or from before everything remembered).
  bool on_played(int64_t pts_ns, int64_t played_at_ns);

  // Catching up after delay crept: from now on, units that waited longer
  // than `max_age_ns` since their first packet arrived are dropped as they
  // leave, until the first one that did not.
  void start_catching_up(int64_t max_age_ns);
  // Whether the packet of the unit with `rtp_timestamp`, leaving at `now_ns`,
  // is to be dropped.
  bool drops(uint32_t rtp_timestamp, int64_t now_ns);
  // Once a catch-up has ended (a unit left that had not waited too long),
  // how many packets it dropped; answered once, none before.
  std::optional<uint64_t> take_catch_up_result();

  JitterBufferFigures figures() const;

 private:
  static constexpr size_t kMaxPendingUnits = 256;
  // Seconds of units at any frame or packet rate a stream uses, more than
  // the longest a unit takes from the buffer to the screen or the ear.
  static constexpr size_t kMaxEmittedUnits = 128;
  // A PTS further than this past the unit before it belongs to no unit here.
  static constexpr int64_t kMaxExtrapolationNs = 500'000'000;

  struct PendingUnit {
    uint32_t rtp_timestamp;
    int64_t first_arrival_ns;
    int64_t last_arrival_ns;
  };

  // The pending unit with `rtp_timestamp`, or pending_.end(); mutex_ held.
  std::deque<PendingUnit>::iterator pending_unit(uint32_t rtp_timestamp);

  struct EmittedUnit {
    uint32_t rtp_timestamp;
    int64_t pts_ns;
  };

  mutable std::mutex mutex_;
  JitterBufferFigures figures_;                      // guarded by mutex_
  std::deque<PendingUnit> pending_;                  // guarded by mutex_
  std::deque<EmittedUnit> emitted_;                  // oldest first, guarded by mutex_
  int64_t catch_up_max_age_ns_ = 0;                  // 0 when not catching up, guarded by mutex_
  uint64_t dropped_in_catch_up_ = 0;                 // packets, guarded by mutex_
  std::optional<uint64_t> finished_catch_up_drops_;  // guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_JITTER_BUFFER_METER_H
