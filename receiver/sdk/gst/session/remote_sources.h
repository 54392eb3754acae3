// Reads the remote sources of webrtcbin's RTP sessions: for each, what
// arrived (its packet count, before any jitter buffer) and the sender's
// newest RTCP sender report. The sender reports map what is played to the
// sender's clock; the counts tell whether the sender is still there.
//
// Any thread: the RTP session answers under its own lock.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_REMOTE_SOURCES_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_REMOTE_SOURCES_H

#include <gst/gst.h>

#include <vector>

#include "receiver/sdk/gst/stats/sender_activity.h"
#include "receiver/sdk/gst/stats/stats_conversion.h"

namespace plumo::gst {

// The sources as their statistics read now; none without an rtpbin.
std::vector<SourceReading> read_remote_sources(GstElement *rtpbin);
std::vector<SenderReport> sender_reports_of(const std::vector<SourceReading> &sources);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_REMOTE_SOURCES_H
