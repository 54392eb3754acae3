// Records when each packet carrying a transport-wide sequence number arrived
// and turns the record into transport-wide congestion-control feedback
// (RTCP RTPFB, FMT 15, draft-holmer-rmcat-transport-wide-cc-extensions-01),
// which the phone's congestion control reads to pace its bitrate.
//
// The point of doing this ourselves is how reordered packets are reported. A
// packet that arrives after a feedback already covered later numbers is not
// written off: the next feedback starts at its number again, so the sender
// hears it was received (as a browser receiver reports it, and as a browser
// sender expects). Under network jitter most "missing" packets are only late,
// and a sender told they were lost cuts its bitrate for nothing. A number
// still missing is reported lost in the feedback that passes it; once its
// neighbours are older than the back window it is forgotten, and a packet
// that arrives after that is ignored.
//
// Times are microseconds on one monotonic clock of the caller's choice.
// Not thread-safe: one caller at a time.
#ifndef PLUMO_RECEIVER_SDK_GST_FEEDBACK_TRANSPORT_FEEDBACK_RECORDER_H
#define PLUMO_RECEIVER_SDK_GST_FEEDBACK_TRANSPORT_FEEDBACK_RECORDER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plumo::gst {

class TransportFeedbackRecorder {
 public:
  struct Policy {
    // How long after its neighbours a late packet is still reported received.
    int64_t back_window_us = 500'000;
    // Received packets per message. Each costs at most two bytes of delta,
    // and the chunks at most two bytes per seven packets covered, received or
    // not (a run-length chunk covers a long run in two), so 180 keep a
    // message under 1200 bytes, inside one RTCP compound packet on any path.
    size_t max_received_per_message = 180;
  };

  explicit TransportFeedbackRecorder(Policy policy) : policy_(policy) {}

  // Packet `sequence_number` arrived at `arrival_us`; only its first arrival
  // counts.
  void on_packet(uint16_t sequence_number, int64_t arrival_us);

  // The RTCP packets (each a whole RTPFB packet, header included) that report
  // everything received since the last call, and again from the earliest late
  // packet that arrived since; empty when nothing is to report. `now_us` ages
  // the record against the back window.
  std::vector<std::vector<uint8_t>> take_feedback(uint32_t sender_ssrc, uint32_t media_ssrc, int64_t now_us);

 private:
  using Arrivals = std::map<int64_t, int64_t>;  // unwrapped sequence number -> arrival

  int64_t unwrap(uint16_t sequence_number);
  // One message from `first`, the base sequence number, through the received
  // packets from `from` on; returns where the next message starts.
  int64_t build_message(int64_t first, Arrivals::const_iterator from, uint32_t sender_ssrc, uint32_t media_ssrc,
                        std::vector<uint8_t> &message);
  void forget_older_than(int64_t oldest_kept_us);

  const Policy policy_;
  Arrivals arrivals_;
  std::optional<int64_t> newest_unwrapped_;
  // The first sequence number the next feedback reports.
  std::optional<int64_t> report_from_;
  // Numbers below this were reported and forgotten: too late to report now.
  std::optional<int64_t> forgotten_below_;
  uint8_t feedback_count_ = 0;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_FEEDBACK_TRANSPORT_FEEDBACK_RECORDER_H
