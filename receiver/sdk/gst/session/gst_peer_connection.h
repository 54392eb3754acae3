// The peer connection on GStreamer: one pipeline holding one webrtcbin, the
// decoding branches of the remote tracks behind it, and the jitter-buffer
// probes. webrtcbin is the receive-only offerer with max-bundle. This class
// ties the parts together: the offer/answer operations (SdpOperations), the
// branches behind each source pad (pad_wiring.h), the bus (pipeline_bus.h),
// the remote sources' sender reports (remote_sources.h) and one reading a
// second that keeps sound with the picture and delay from creeping
// (PlayoutSync). The phone's congestion control hears from
// TransportFeedbackTap, not from rtpbin.
//
// Threads: operations come from the host's threads; completions and observer
// calls run on webrtcbin's thread, track events on streaming threads. Signal
// handlers and probes point at this object, which close() makes safe: after
// the pipeline reaches NULL no GStreamer thread of it runs any more. close()
// must not be called from one of those threads.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_GST_PEER_CONNECTION_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_GST_PEER_CONNECTION_H

#include <gst/gst.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/gobject_ptr.h"
#include "receiver/sdk/gst/feedback/transport_feedback_tap.h"
#include "receiver/sdk/gst/ice/ice_agent.h"
#include "receiver/sdk/gst/session/playout_sync.h"
#include "receiver/sdk/gst/session/sdp_operations.h"
#include "receiver/sdk/gst/stats/sender_activity.h"
#include "receiver/sdk/gst/timing/decode_time_meter.h"
#include "receiver/sdk/gst/timing/jitter_buffer_probes.h"
#include "receiver/sdk/peer_connection.h"

namespace plumo::gst {

class GstPeerConnection final : public sdk::PeerConnection {
 public:
  // Null when the pipeline cannot be built or started.
  static std::shared_ptr<GstPeerConnection> create(const sdk::Configuration &configuration,
                                                   std::weak_ptr<sdk::PeerConnectionObserver> observer);
  ~GstPeerConnection() override;

  void add_transceiver(sdk::MediaType type, sdk::TransceiverDirection direction) override;
  void create_offer(const sdk::OfferOptions &options, sdk::SessionDescriptionCompletion completion) override;
  void set_local_description(const sdk::SessionDescription &description, sdk::Completion completion) override;
  void set_remote_description(const sdk::SessionDescription &description, sdk::Completion completion) override;
  void add_ice_candidate(const sdk::IceCandidate &candidate, sdk::Completion completion) override;
  sdk::IceConnectionState ice_connection_state() const override;
  void get_stats(sdk::StatsCompletion completion) override;
  sdk::MediaCounters media_counters() const override;
  void request_key_frame() override;
  void report_video_presented(int64_t timestamp_ns, int64_t presented_at_ns) override;
  void close() override;

  // The ICE agent webrtcbin made, for checks of its settings.
  GObjectPtr<NiceAgent> ice_agent() const;

 private:
  GstPeerConnection(std::weak_ptr<sdk::PeerConnectionObserver> observer, JitterBufferLatency latency);
  bool start(const sdk::Configuration &configuration);
  void keep_rtpbin();
  // The remote sources of the RTP sessions, as their statistics read now.
  std::vector<SourceReading> remote_sources() const;
  // The current video branch's decoder meter; null before video arrives.
  std::shared_ptr<DecodeTimeMeter> video_decode_time() const;

  // Signal handlers and probes, all on GStreamer threads; `self` is this.
  static void on_pad_added(GstElement *webrtcbin, GstPad *pad, gpointer self);
  static void on_pad_removed(GstElement *webrtcbin, GstPad *pad, gpointer self);
  static void on_ice_candidate(GstElement *webrtcbin, guint mline_index, gchar *candidate, gpointer self);
  static void on_negotiation_needed(GstElement *webrtcbin, gpointer self);
  static void on_state_notify(GObject *webrtcbin, GParamSpec *property, gpointer self);
  static void on_element_added(GstBin *pipeline, GstBin *bin, GstElement *element, gpointer self);
  static GstPadProbeReturn on_packets(GstPad *pad, GstPadProbeInfo *info, gpointer self);
  static GstPadProbeReturn on_video_packets(GstPad *pad, GstPadProbeInfo *info, gpointer self);

  const std::weak_ptr<sdk::PeerConnectionObserver> observer_;
  JitterBufferProbes probes_;
  PlayoutSync playout_;
  GObjectPtr<GstElement> pipeline_;
  GstElement *webrtcbin_ = nullptr;     // owned by the pipeline
  std::unique_ptr<SdpOperations> sdp_;  // made with webrtcbin_, before any operation
  TransportFeedbackTap transport_feedback_;
  // RTP packets leaving webrtcbin for the decoders, counted on streaming
  // threads.
  std::atomic<uint64_t> packets_ = 0;
  std::atomic<uint64_t> video_packets_ = 0;
  mutable SenderActivity sender_activity_;

  mutable std::mutex mutex_;
  bool closed_ = false;                                              // guarded by mutex_
  GObjectPtr<GstElement> rtpbin_;                                    // guarded by mutex_
  GObjectPtr<GstPad> video_pad_;                                     // guarded by mutex_
  std::shared_ptr<DecodeTimeMeter> decode_time_;                     // guarded by mutex_
  std::map<GstPad *, std::shared_ptr<sdk::RtpReceiver>> receivers_;  // guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_GST_PEER_CONNECTION_H
