// Sets up each RTP jitter buffer that webrtcbin creates: its latency by media
// kind (learnt from the payload type of the first packet out) and the pad
// probes that feed its JitterBufferMeter. The meters are kept here so that
// statistics can find them by SSRC.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_JITTER_BUFFER_PROBES_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_JITTER_BUFFER_PROBES_H

#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "receiver/sdk/gst/timing/jitter_buffer_meter.h"

namespace plumo::gst {

struct JitterBufferLatency {
  unsigned video_ms;
  unsigned audio_ms;
  // Audio that would exceed the latency is dropped instead of delaying the
  // rest; video waits for missing packets (retransmissions) up to its latency.
  bool audio_drop_on_latency;
};

class JitterBufferProbes {
 public:
  explicit JitterBufferProbes(JitterBufferLatency latency) : latency_(latency) {}

  // Called on the thread that adds the element (streaming or webrtcbin's).
  void instrument(GstElement *jitter_buffer);

  // Media of `kind` ("audio", "video") with presentation timestamp `pts_ns`
  // was heard or seen at `played_at_ns` (monotonic); any thread.
  void report_played(const std::string &kind, int64_t pts_ns, int64_t played_at_ns);

  std::vector<JitterBufferFigures> figures() const;

  // The newest buffer of `kind` drops what waited longer than `max_age_ns`
  // (see JitterBufferMeter::start_catching_up); any thread.
  void catch_up(const std::string &kind, int64_t max_age_ns);
  // How many packets the newest buffer of `kind` dropped in its catch-up,
  // once it has ended (JitterBufferMeter::take_catch_up_result); any thread.
  std::optional<uint64_t> take_catch_up_result(const std::string &kind);

 private:
  struct Probe;
  static GstPadProbeReturn on_input(GstPad *pad, GstPadProbeInfo *info, gpointer probe);
  static GstPadProbeReturn on_output(GstPad *pad, GstPadProbeInfo *info, gpointer probe);
  static void learn_media(Probe &probe, guint payload_type);
  // Meters one packet leaving; false when it is to be dropped.
  static bool let_out(Probe &probe, GstBuffer *buffer, int64_t now);
  std::shared_ptr<JitterBufferMeter> newest_meter(const std::string &kind) const;

  const JitterBufferLatency latency_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<JitterBufferMeter>> meters_;  // guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_JITTER_BUFFER_PROBES_H
