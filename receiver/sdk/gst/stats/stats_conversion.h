// Builds the W3C-shaped statistics report from webrtcbin's get-stats reply
// and completes its inbound-rtp entries with what webrtcbin does not report
// correctly but this receiver measures: the kind (webrtcbin labels every
// bundled stream with the first one's) and the codec's MIME type, jitter-buffer delay and emitted
// count (webrtcbin gives zeros; these come from the jitter-buffer probes) and
// the estimated playout timestamp (from the newest media played out, heard at
// the audio device or seen on the screen, mapped to the sender's clock through
// the sender's latest RTCP sender report and carried on to now; absent until
// both a report and a playout are known). Inbound entries of streams that
// reach no jitter buffer (retransmission streams) are left out.
#ifndef PLUMO_RECEIVER_SDK_GST_STATS_STATS_CONVERSION_H
#define PLUMO_RECEIVER_SDK_GST_STATS_STATS_CONVERSION_H

#include <gst/gst.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "receiver/sdk/gst/timing/decode_time_meter.h"
#include "receiver/sdk/gst/timing/jitter_buffer_meter.h"
#include "receiver/sdk/stats_report.h"

namespace plumo::gst {

// One RTCP sender report: the sender's NTP time (64-bit fixed point) that
// matches an RTP timestamp.
struct SenderReport {
  uint32_t ssrc;
  uint64_t ntp_time;
  uint32_t rtp_time;
};

// "packets-received" -> "packetsReceived".
std::string w3c_name(const std::string &gst_name);

sdk::StatsReport stats_from_reply(const GstStructure *reply);

// The sender's time (NTP, ms) of what the stream plays now; none without a
// sender report or a playout.
std::optional<double> playout_timestamp_ms(const JitterBufferFigures &figures,
                                           const std::vector<SenderReport> &sender_reports, int64_t now_ns);

// What is seen less what is heard, in the sender's time (ms); none until
// both are known.
std::optional<double> playout_skew_ms(const std::vector<JitterBufferFigures> &jitter_buffers,
                                      const std::vector<SenderReport> &sender_reports, int64_t now_ns);

void add_receive_measurements(sdk::StatsReport &report, const std::vector<JitterBufferFigures> &jitter_buffers,
                              const std::vector<SenderReport> &sender_reports, int64_t now_ns);

// Puts the video decoder's time on the video stream's entry, as the W3C's
// totalDecodeTime over framesDecoded.
void add_decode_time(sdk::StatsReport &report, const DecodeTimeMeter::Totals &totals);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_STATS_STATS_CONVERSION_H
