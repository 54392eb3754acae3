/*
 * Hooks a meter onto the two pads of a jitter buffer and answers queries about the meters by media
 * kind. instrument creates the meter and one context for both probes; on_input records arrivals,
 * and on_output passes each leaving packet to let_out, which learns the media from the first one,
 * asks the meter whether to drop it and otherwise meters it. meters_ is in order of creation, so
 * lookups walk it backwards to meet the newest first. mutex_ guards that list, and each meter has
 * its own lock, taken second where both are held.
 */
#include "receiver/sdk/gst/timing/jitter_buffer_probes.h"

#include <gst/rtp/gstrtpbuffer.h>

#include <cstring>
#include <vector>

#include "receiver/sdk/gst/timing/opus_packet_duration.h"

namespace plumo::gst {

// Per-buffer probe context, freed by GStreamer when the probe goes away.
struct JitterBufferProbes::Probe {
  std::shared_ptr<JitterBufferMeter> meter;
  GstElement *jitter_buffer;  // not owned: the probe lives on its pads
  JitterBufferLatency latency;
  // All three touched on the output thread only.
  bool media_known = false;
  bool is_video = false;
  bool is_opus = false;
};

namespace {

// GLib's monotonic clock counts microseconds, while the meter works in nanoseconds.
int64_t monotonic_ns() { return g_get_monotonic_time() * 1000; }

// Calls handle for each RTP packet the probe carries, whether in one buffer or a list. A buffer
// that does not map as RTP is skipped. The mapping ends once handle returns, so handle must not
// keep pointers into the packet.
template <typename PacketHandler>
void for_each_rtp_packet(GstPadProbeInfo *info, PacketHandler handle) {
  auto visit = [&](GstBuffer *buffer) {
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return;
    handle(rtp);
    gst_rtp_buffer_unmap(&rtp);
  };
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    visit(GST_PAD_PROBE_INFO_BUFFER(info));
  } else if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    for (guint i = 0; i < gst_buffer_list_length(list); ++i) visit(gst_buffer_list_get(list, i));
  }
}

}  // namespace

void JitterBufferProbes::instrument(GstElement *jitter_buffer) {
  auto meter = std::make_shared<JitterBufferMeter>();
  {
    std::lock_guard lock(mutex_);
    meters_.push_back(meter);
  }
  auto probe = std::make_shared<Probe>(meter, jitter_buffer, latency_);
  // Each pad's probe holds its own reference to the shared context.
  auto new_reference = [&probe] { return new std::shared_ptr<Probe>(probe); };
  // Runs as the destroy notify of each probe. The meter can outlive the context, since meters_
  // holds it too.
  auto drop_reference = [](gpointer reference) { delete static_cast<std::shared_ptr<Probe> *>(reference); };
  GstPad *sink = gst_element_get_static_pad(jitter_buffer, "sink");
  GstPad *src = gst_element_get_static_pad(jitter_buffer, "src");
  constexpr auto data = static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST);
  gst_pad_add_probe(sink, data, on_input, new_reference(), drop_reference);
  gst_pad_add_probe(src, data, on_output, new_reference(), drop_reference);
  // gst_element_get_static_pad gave out a new reference to each pad. The element keeps its own, so
  // the pads and their probes stay in place.
  gst_object_unref(sink);
  gst_object_unref(src);
}

GstPadProbeReturn JitterBufferProbes::on_input(GstPad *, GstPadProbeInfo *info, gpointer user_data) {
  Probe *probe = static_cast<std::shared_ptr<Probe> *>(user_data)->get();
  // One arrival time serves a whole buffer list, because its packets reach the pad together.
  const int64_t now = monotonic_ns();
  for_each_rtp_packet(info, [&](GstRTPBuffer &rtp) {
    probe->meter->on_packet_in(gst_rtp_buffer_get_ssrc(&rtp), gst_rtp_buffer_get_timestamp(&rtp), now);
  });
  return GST_PAD_PROBE_OK;
}

// The caps events around a jitter buffer carry only the SSRC; what the payload
// is comes from the session's payload map, which the buffer asks through its
// "request-pt-map" signal (answered by rtpbin and webrtcbin from the SDP).
void JitterBufferProbes::learn_media(Probe &probe, guint payload_type) {
  GstCaps *caps = nullptr;
  g_signal_emit_by_name(probe.jitter_buffer, "request-pt-map", payload_type, &caps);
  // Set before the caps are checked, so the payload map is asked only once. If it gives no usable
  // caps, both flags stay false and packets leave without being metered.
  probe.media_known = true;
  if (caps == nullptr) return;
  if (gst_caps_is_empty(caps)) {
    gst_caps_unref(caps);
    return;
  }
  const GstStructure *s = gst_caps_get_structure(caps, 0);
  const char *media = gst_structure_get_string(s, "media");
  const char *encoding = gst_structure_get_string(s, "encoding-name");
  int clock_rate = 0;
  gst_structure_get_int(s, "clock-rate", &clock_rate);
  probe.is_video = media && std::strcmp(media, "video") == 0;
  probe.is_opus = encoding && g_ascii_strcasecmp(encoding, "OPUS") == 0;
  probe.meter->set_media(media ? media : "", clock_rate, encoding ? encoding : "");
  if (probe.is_video) {
    g_object_set(probe.jitter_buffer, "latency", probe.latency.video_ms, nullptr);
  } else {
    // Everything that is not video is set up as audio. g_object_set takes untyped variadic
    // arguments, so these must match the properties in size: unsigned for a guint, and a bool,
    // which promotes to the int that gboolean is.
    g_object_set(probe.jitter_buffer, "latency", probe.latency.audio_ms, "drop-on-latency",
                 probe.latency.audio_drop_on_latency, nullptr);
  }
  // Released last, because media and encoding point into strings the caps own.
  gst_caps_unref(caps);
}

bool JitterBufferProbes::let_out(Probe &probe, GstBuffer *buffer, int64_t now) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  // A buffer that cannot be read as RTP is let through unjudged.
  if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return true;
  if (!probe.media_known) learn_media(probe, gst_rtp_buffer_get_payload_type(&rtp));
  const uint32_t ssrc = gst_rtp_buffer_get_ssrc(&rtp);
  const uint32_t timestamp = gst_rtp_buffer_get_timestamp(&rtp);
  // Asked before on_packet_out, which erases the pending unit when it completes; afterwards the
  // arrival time needed here would be gone.
  const bool dropped = probe.meter->drops(timestamp, now);
  std::optional<int64_t> pts;
  if (GST_BUFFER_PTS_IS_VALID(rtp.buffer)) pts = static_cast<int64_t>(GST_BUFFER_PTS(rtp.buffer));
  // A dropped packet is never played, so it is not metered.
  if (!dropped && probe.is_video) {
    // The marker bit ends a video frame, and a frame counts as one whatever its number of packets.
    probe.meter->on_packet_out(ssrc, timestamp, pts, gst_rtp_buffer_get_marker(&rtp), 1, now);
  } else if (!dropped && probe.is_opus) {
    const auto *payload = static_cast<const uint8_t *>(gst_rtp_buffer_get_payload(&rtp));
    const int samples = opus_packet_samples(payload, gst_rtp_buffer_get_payload_len(&rtp));
    // Each Opus packet is a unit of its own, weighted by its samples. With a count of zero or less
    // it completes nothing, and on_packet_out returns before it uses the weight.
    probe.meter->on_packet_out(ssrc, timestamp, pts, samples > 0, static_cast<uint64_t>(samples), now);
  }
  gst_rtp_buffer_unmap(&rtp);
  return !dropped;
}

GstPadProbeReturn JitterBufferProbes::on_output(GstPad *, GstPadProbeInfo *info, gpointer user_data) {
  Probe *probe = static_cast<std::shared_ptr<Probe> *>(user_data)->get();
  const int64_t now = monotonic_ns();
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
    return let_out(*probe, GST_PAD_PROBE_INFO_BUFFER(info), now) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
  }
  if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) == 0) return GST_PAD_PROBE_OK;
  GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
  std::vector<guint> dropped;
  for (guint i = 0; i < gst_buffer_list_length(list); ++i) {
    if (!let_out(*probe, gst_buffer_list_get(list, i), now)) dropped.push_back(i);
  }
  if (dropped.empty()) return GST_PAD_PROBE_OK;
  // The list may be shared, and then this returns a copy and gives up the old reference. The probe
  // info must therefore be given the new pointer below, even if nothing else changes.
  list = gst_buffer_list_make_writable(list);
  // Removed from the back so that the remaining indexes stay right: with 1 and 3 to drop, taking
  // out 1 first would move the packet at 3 to 2.
  for (auto i = dropped.rbegin(); i != dropped.rend(); ++i) gst_buffer_list_remove(list, *i, 1);
  GST_PAD_PROBE_INFO_DATA(info) = list;
  // When every packet was dropped, the empty list is dropped too instead of being pushed on.
  return gst_buffer_list_length(list) > 0 ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}

void JitterBufferProbes::report_played(const std::string &kind, int64_t pts_ns, int64_t played_at_ns) {
  std::vector<std::shared_ptr<JitterBufferMeter>> meters;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the search below runs without mutex_; the shared pointers keep the meters
    // alive meanwhile.
    meters = meters_;
  }
  // The newest stream of the kind is the likeliest owner; a replaced one may
  // still be draining.
  for (auto meter = meters.rbegin(); meter != meters.rend(); ++meter) {
    if ((*meter)->figures().kind == kind && (*meter)->on_played(pts_ns, played_at_ns)) return;
  }
}

std::shared_ptr<JitterBufferMeter> JitterBufferProbes::newest_meter(const std::string &kind) const {
  std::lock_guard lock(mutex_);
  for (auto meter = meters_.rbegin(); meter != meters_.rend(); ++meter) {
    if ((*meter)->figures().kind == kind) return *meter;
  }
  return nullptr;
}

void JitterBufferProbes::catch_up(const std::string &kind, int64_t max_age_ns) {
  if (auto meter = newest_meter(kind)) meter->start_catching_up(max_age_ns);
}

std::optional<uint64_t> JitterBufferProbes::take_catch_up_result(const std::string &kind) {
  auto meter = newest_meter(kind);
  // An empty result means that there is no buffer of this kind, or that its meter has no finished
  // catch-up to report.
  return meter ? meter->take_catch_up_result() : std::nullopt;
}

std::vector<JitterBufferFigures> JitterBufferProbes::figures() const {
  std::lock_guard lock(mutex_);
  std::vector<JitterBufferFigures> all;
  for (const auto &meter : meters_) all.push_back(meter->figures());
  return all;
}

}  // namespace plumo::gst
