// Tells whether anything came from the sender since it was last asked. With
// a still picture and no sound a phone sends no media at all, only an RTCP
// sender report about once a second; the RTP session's sources say both what
// arrived (their packet counts, before any jitter buffer holds it back) and
// when the last report came (its NTP time, new with each report). The count
// this answers grows by the packets received and by one for each new report.
//
// Thread-safe: the receiver's checks and statistics may ask from any thread.
#ifndef PLUMO_RECEIVER_SDK_GST_STATS_SENDER_ACTIVITY_H
#define PLUMO_RECEIVER_SDK_GST_STATS_SENDER_ACTIVITY_H

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "receiver/sdk/gst/stats/stats_conversion.h"

namespace plumo::gst {

// One remote source of the RTP session as its statistics read now.
struct SourceReading {
  uint32_t ssrc = 0;
  uint64_t packets_received = 0;
  std::optional<SenderReport> report;  // the newest sender report, if any came
};

class SenderActivity {
 public:
  // Grows whenever something new came from the sender since the last call.
  uint64_t arrivals(const std::vector<SourceReading> &sources);

 private:
  struct Seen {
    uint64_t packets_received = 0;
    std::optional<uint64_t> report_ntp_time;
  };

  std::mutex mutex_;
  std::map<uint32_t, Seen> seen_;  // by SSRC, guarded by mutex_
  uint64_t arrivals_ = 0;          // guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_STATS_SENDER_ACTIVITY_H
