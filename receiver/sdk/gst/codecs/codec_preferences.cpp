#include "receiver/sdk/gst/codecs/codec_preferences.h"

#include <string>

namespace plumo::gst {
namespace {

const std::string kTransportWideCcField = "extmap-" + std::to_string(kTransportWideCcExtensionId);

GstStructure *rtp_codec(const char *media, const char *encoding_name, int payload, int clock_rate) {
  return gst_structure_new("application/x-rtp", "media", G_TYPE_STRING, media, "encoding-name", G_TYPE_STRING,
                           encoding_name, "payload", G_TYPE_INT, payload, "clock-rate", G_TYPE_INT, clock_rate,
                           "rtcp-fb-nack", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE,
                           "rtcp-fb-ccm-fir", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-transport-cc", G_TYPE_BOOLEAN, TRUE,
                           kTransportWideCcField.c_str(), G_TYPE_STRING, kTransportWideCcUri, nullptr);
}

// The retransmission format (RFC 4588) of the codec with payload `apt`.
GstStructure *rtx_for(int payload, int apt) {
  return gst_structure_new("application/x-rtp", "media", G_TYPE_STRING, "video", "encoding-name", G_TYPE_STRING, "rtx",
                           "payload", G_TYPE_INT, payload, "clock-rate", G_TYPE_INT, 90000, "apt", G_TYPE_STRING,
                           std::to_string(apt).c_str(), nullptr);
}

}  // namespace

// A lost packet costs a frame whatever the codec, so every one of them is
// offered with retransmission. webrtcbin adds the retransmission format of a
// transceiver's first codec by itself; the others get theirs here.
GstCaps *video_codec_preferences() {
  GstCaps *caps = gst_caps_new_empty();
  GstStructure *h264 = rtp_codec("video", "H264", 102, 90000);
  gst_structure_set(h264, "packetization-mode", G_TYPE_STRING, "1", "profile-level-id", G_TYPE_STRING, "42e01f",
                    "level-asymmetry-allowed", G_TYPE_STRING, "1", nullptr);
  gst_caps_append_structure(caps, h264);
  gst_caps_append_structure(caps, rtp_codec("video", "VP8", 96, 90000));
  gst_caps_append_structure(caps, rtp_codec("video", "VP9", 98, 90000));
  gst_caps_append_structure(caps, rtx_for(97, 96));
  gst_caps_append_structure(caps, rtx_for(99, 98));
  return caps;
}

GstCaps *audio_codec_preferences() {
  GstCaps *caps = gst_caps_new_empty();
  GstStructure *opus = rtp_codec("audio", "OPUS", 111, 48000);
  gst_structure_set(opus, "encoding-params", G_TYPE_STRING, "2", "minptime", G_TYPE_STRING, "10", "useinbandfec",
                    G_TYPE_STRING, "1", nullptr);
  gst_caps_append_structure(caps, opus);
  return caps;
}

}  // namespace plumo::gst
