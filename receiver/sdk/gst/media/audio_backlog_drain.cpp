/*
 * Measures how long each audio packet waits in a queue and drops those the trimmer picks. A probe
 * on the sink pad stamps packets with the monotonic time; one on the source pad reads the stamp
 * back, works out the packet's length from the timestamps, and passes both with the queue's hold
 * to the trimmer. The state between packets lives in a Drain owned by the source probe.
 */
#include "receiver/sdk/gst/media/audio_backlog_drain.h"

#include <algorithm>
#include <optional>

#include "receiver/log.h"
#include "receiver/sdk/gst/media/audio_backlog_trimmer.h"

namespace plumo::gst {
namespace {

// Opus packets last 2.5 to 120 ms; a sender's first packets, before two
// timestamps give the spacing, count as the usual 20 ms.
constexpr int64_t kShortestPacketNs = 2'500'000;
constexpr int64_t kLongestPacketNs = 120'000'000;
constexpr int64_t kUsualPacketNs = 20'000'000;

// Marks a packet with when it entered the queue, in monotonic ns.
GstCaps *queued_at_caps() {
  // Made once and kept for good; both probes must use the same caps, as they are the key by which
  // the stamp is found again.
  static GstCaps *caps = gst_caps_new_empty_simple("timestamp/x-plumo-queued-at");
  return caps;
}

int64_t now_ns() { return g_get_monotonic_time() * 1000; }

GstPadProbeReturn on_entering(GstPad *, GstPadProbeInfo *info, gpointer) {
  GstBuffer *packet = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  gst_buffer_add_reference_timestamp_meta(packet, queued_at_caps(), static_cast<GstClockTime>(now_ns()),
                                          GST_CLOCK_TIME_NONE);
  // Making the packet writable may have replaced it with a copy, so the probe info must point at
  // the new one.
  GST_PAD_PROBE_INFO_DATA(info) = packet;
  return GST_PAD_PROBE_OK;
}

struct Drain {
  GstElement *queue;  // not owned: the probe lives on its pad
  AudioBacklogTrimmer trimmer;
  std::optional<GstClockTime> last_pts;
  int64_t packet_ns = kUsualPacketNs;
};

GstPadProbeReturn on_leaving(GstPad *, GstPadProbeInfo *info, gpointer data) {
  auto *drain = static_cast<Drain *>(data);
  GstBuffer *packet = GST_PAD_PROBE_INFO_BUFFER(info);
  GstReferenceTimestampMeta *meta = gst_buffer_get_reference_timestamp_meta(packet, queued_at_caps());
  // A packet without a stamp, such as one queued before the probes were added, passes unweighed.
  if (meta == nullptr || !GST_BUFFER_PTS_IS_VALID(packet)) return GST_PAD_PROBE_OK;
  const GstClockTime pts = GST_BUFFER_PTS(packet);
  if (drain->last_pts && pts > *drain->last_pts) {
    // A gap in the timestamps is not one long packet: a 500 ms jump counts as 120 ms. Equal or
    // backward timestamps keep the last spacing.
    drain->packet_ns = std::clamp(static_cast<int64_t>(pts - *drain->last_pts), kShortestPacketNs, kLongestPacketNs);
  }
  drain->last_pts = pts;
  guint64 held_ns = 0;
  // Read anew for each packet, since the hold can change while sound plays.
  g_object_get(drain->queue, "min-threshold-time", &held_ns, nullptr);
  const int64_t left_at = now_ns();
  // For example, 300 ms waited against a 200 ms hold is 100 ms of excess; if that is the least in
  // a window, five 20 ms packets are skipped.
  const auto verdict = drain->trimmer.add(AudioBacklogTrimmer::Packet{
      left_at, left_at - static_cast<int64_t>(meta->timestamp), static_cast<int64_t>(held_ns), drain->packet_ns});
  if (verdict.trimmed_ns) {
    log_line("[PlumoReceiver] Sound skipped %lld ms that stood waiting for the audio output",
             static_cast<long long>(*verdict.trimmed_ns / 1'000'000));
  }
  return verdict.skip ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

}  // namespace

void drain_audio_backlog(GstElement *queue) {
  GstPad *sink = gst_element_get_static_pad(queue, "sink");
  GstPad *source = gst_element_get_static_pad(queue, "src");
  gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, on_entering, nullptr, nullptr);
  gst_pad_add_probe(source, GST_PAD_PROBE_TYPE_BUFFER, on_leaving, new Drain{queue, {}, std::nullopt},
                    [](gpointer drain) { delete static_cast<Drain *>(drain); });
  gst_object_unref(sink);
  gst_object_unref(source);
}

}  // namespace plumo::gst
