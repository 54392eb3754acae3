/*
 * Decides from the first readable RTP packet whether a jitter buffer asks for lost packets again.
 * A probe on its sink pad reads the payload type, looks up the matching caps through the jitter
 * buffer's own signal, and turns retransmission on if their media is video. The probe then removes
 * itself, whatever the media was.
 */
#include "receiver/sdk/gst/codecs/video_retransmission.h"

#include <gst/rtp/rtp.h>

#include <cstring>
#include <optional>

namespace plumo::gst {
namespace {

std::optional<guint> first_payload_type(GstPadProbeInfo *info) {
  // One packet is enough to name the payload type, so only the first of a list is read.
  GstBuffer *buffer = (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) != 0
                          ? gst_buffer_list_get(GST_PAD_PROBE_INFO_BUFFER_LIST(info), 0)
                          : GST_PAD_PROBE_INFO_BUFFER(info);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (buffer == nullptr || !gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return std::nullopt;
  const guint payload_type = gst_rtp_buffer_get_payload_type(&rtp);
  gst_rtp_buffer_unmap(&rtp);
  return payload_type;
}

// On the jitter buffer's sink pad, streaming thread; `element` is the jitter
// buffer, alive while its pad carries data.
GstPadProbeReturn on_first_packet(GstPad *, GstPadProbeInfo *info, gpointer element) {
  const auto payload_type = first_payload_type(info);
  // A buffer that can't be mapped as RTP leaves the probe in place, so the next one is tried.
  if (!payload_type) return GST_PAD_PROBE_OK;
  auto *jitter_buffer = static_cast<GstElement *>(element);
  GstCaps *caps = nullptr;
  g_signal_emit_by_name(jitter_buffer, "request-pt-map", *payload_type, &caps);
  const GstStructure *structure =
      caps != nullptr && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
  const char *media = structure != nullptr ? gst_structure_get_string(structure, "media") : nullptr;
  if (media != nullptr && std::strcmp(media, "video") == 0) {
    g_object_set(jitter_buffer, "do-retransmission", TRUE, "rtx-next-seqnum", FALSE, nullptr);
  }
  // The signal hands over a reference to the caps, and `media` points into them, so they are
  // released only after the comparison.
  if (caps != nullptr) gst_caps_unref(caps);
  return GST_PAD_PROBE_REMOVE;
}

}  // namespace

void retransmit_lost_video(GstElement *jitter_buffer) {
  GstPad *sink = gst_element_get_static_pad(jitter_buffer, "sink");
  if (sink == nullptr) return;
  gst_pad_add_probe(sink, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    on_first_packet, jitter_buffer, nullptr);
  gst_object_unref(sink);
}

}  // namespace plumo::gst
