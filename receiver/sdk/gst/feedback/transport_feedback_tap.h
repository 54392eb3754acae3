// Our own transport-wide congestion feedback in place of the RTP session's.
// GStreamer's session writes a packet off as lost when it arrives after a
// feedback passed its number and never corrects it; under network jitter
// that tells the phone that a fifth to a half of its packets were lost, and
// its bitrate collapses. So every RTP packet entering rtpbin is read here
// first: its transport-wide sequence number and arrival go to a
// TransportFeedbackRecorder, which reports late packets as received, and the
// extension element is turned into padding so that the session no longer
// sees it and makes no feedback of its own. Transport-cc stays negotiated;
// our feedback rides in the session's own RTCP compounds, and a compound is
// asked for about every 100 ms while packets flow.
//
// Threads: attach() and detach() run on the peer connection's threads,
// detach() only once the pipeline is in NULL; the pad probe runs on the
// receive streaming thread, the RTCP handler on the session's RTCP thread.
#ifndef PLUMO_RECEIVER_SDK_GST_FEEDBACK_TRANSPORT_FEEDBACK_TAP_H
#define PLUMO_RECEIVER_SDK_GST_FEEDBACK_TRANSPORT_FEEDBACK_TAP_H

#include <gst/gst.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "common/gobject_ptr.h"
#include "receiver/sdk/gst/feedback/transport_feedback_recorder.h"

namespace plumo::gst {

class TransportFeedbackTap {
 public:
  TransportFeedbackTap() : recorder_({}) {}

  // Taps each RTP session that `rtpbin` makes from now on.
  void attach(GstElement *rtpbin);
  // Lets go of rtpbin and its sessions; nothing calls back afterwards.
  void detach();

 private:
  static void on_rtpbin_pad_added(GstElement *rtpbin, GstPad *pad, gpointer tap);
  static GstPadProbeReturn on_rtp(GstPad *pad, GstPadProbeInfo *info, gpointer tap);
  static gboolean on_sending_rtcp(GObject *session, GstBuffer *compound, gboolean early, gpointer tap);

  // Reads and hides the buffer's transport-wide sequence number, if it has
  // one; `now_us` (running time) is its arrival when the buffer carries none.
  bool take_number(GstBuffer *buffer, int64_t now_us);
  // Asks the session for a compound when the last request is 100 ms old.
  void request_compound(int64_t now_us);
  // Appends what fits of the feedback due to `compound`; true when any did.
  bool add_feedback(GstBuffer *compound);

  std::mutex mutex_;
  TransportFeedbackRecorder recorder_;        // guarded by mutex_
  GObjectPtr<GstElement> rtpbin_;             // guarded by mutex_
  GObjectPtr<GObject> session_;               // guarded by mutex_
  std::optional<uint32_t> sender_ssrc_;       // guarded by mutex_
  std::optional<uint32_t> media_ssrc_;        // guarded by mutex_
  std::vector<std::vector<uint8_t>> unsent_;  // guarded by mutex_; taken, not yet in a compound
  std::optional<int64_t> last_request_us_;    // guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_FEEDBACK_TRANSPORT_FEEDBACK_TAP_H
