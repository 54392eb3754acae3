// floor_receiver: the glass-to-glass benchmark's floor, the barest receiver
// GStreamer makes: webrtcbin, the depayloader and decoder, and ximagesink
// showing each frame the moment it is decoded (no clock sync; the window in
// the screen's top-left corner at the picture's own size, or scaled in
// software to the size given in the pass that converts it, as a full-screen
// receiver must). Offers
// video only, one codec, with the same codec caps as plumo-tv so the phone
// sends the same stream. Signaling is one JSON object per line:
//   stdout: {"type":"offer","sdp":...} then {"type":"candidate","candidate":...,"sdpMLineIndex":N}...
//   stdin:  {"type":"answer","sdp":...} and {"type":"candidate","candidate":...,"sdpMLineIndex":N}
// It ends at the end of stdin, on SIGTERM or SIGINT.
//
// usage: floor_receiver --codec H264|VP8 [--scale-to WxH]
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "floor_conversion.h"
#include "json_lines.h"
#include "receiver/sdk/gst/codecs/codec_preferences.h"
#include "receiver/sdk/gst/ice/ice_loopback.h"

namespace {

struct Floor {
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
  std::string decode;  // the parse-launch chain from RTP to the screen
};

// The one codec's caps from plumo-tv's preferences.
GstCaps* CodecCaps(const std::string& codec) {
  GstCaps* all = plumo::gst::video_codec_preferences();
  GstCaps* chosen = gst_caps_new_empty();
  for (guint i = 0; i < gst_caps_get_size(all); ++i) {
    const GstStructure* structure = gst_caps_get_structure(all, i);
    if (codec == gst_structure_get_string(structure, "encoding-name")) {
      gst_caps_append_structure(chosen, gst_structure_copy(structure));
    }
  }
  gst_caps_unref(all);
  return chosen;
}

// webrtcbin's thread.
void OnOfferCreated(GstPromise* promise, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  GstWebRTCSessionDescription* offer = nullptr;
  gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
  gst_promise_unref(promise);
  g_signal_emit_by_name(floor->webrtc, "set-local-description", offer, nullptr);
  gchar* text = gst_sdp_message_as_text(offer->sdp);
  plumo::bench::EmitLine({{"type", "offer"}, {"sdp", text}});
  g_free(text);
  gst_webrtc_session_description_free(offer);
}

// webrtcbin's thread.
void OnNegotiationNeeded(GstElement* webrtc, gpointer data) {
  g_signal_emit_by_name(webrtc, "create-offer", nullptr,
                        gst_promise_new_with_change_func(OnOfferCreated, data, nullptr));
}

// webrtcbin's thread.
void OnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer) {
  plumo::bench::EmitLine({{"type", "candidate"}, {"candidate", candidate}, {"sdpMLineIndex", mline}});
}

// A streaming thread: the decoded video goes straight to the screen.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GError* error = nullptr;
  GstElement* chain = gst_parse_bin_from_description(floor->decode.c_str(), TRUE, &error);
  if (chain == nullptr) {
    std::fprintf(stderr, "floor_receiver: %s\n", error->message);
    g_error_free(error);
    return;
  }
  gst_bin_add(GST_BIN(floor->pipeline), chain);
  gst_element_sync_state_with_parent(chain);
  GstPad* sink = gst_element_get_static_pad(chain, "sink");
  gst_pad_link(pad, sink);
  gst_object_unref(sink);
}

void Apply(Floor& floor, const nlohmann::json& message) {
  const std::string type = message.at("type");
  if (type == "answer") {
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new_from_text(message.at("sdp").get<std::string>().c_str(), &sdp);
    GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
    g_signal_emit_by_name(floor.webrtc, "set-remote-description", answer, nullptr);
    gst_webrtc_session_description_free(answer);
  } else if (type == "candidate") {
    const guint mline = message.at("sdpMLineIndex");
    g_signal_emit_by_name(floor.webrtc, "add-ice-candidate", mline, message.at("candidate").get<std::string>().c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  const std::string codec = (argc == 3 || argc == 5) && std::strcmp(argv[1], "--codec") == 0 ? argv[2] : "";
  std::optional<std::string> conversion = plumo::bench::FloorConversion("");
  if (argc == 5)
    conversion = std::strcmp(argv[3], "--scale-to") == 0 ? plumo::bench::FloorConversion(argv[4]) : std::nullopt;
  Floor floor;
  const std::string show = conversion.value_or("") + " ! ximagesink sync=false";
  if (codec == "H264" && conversion) {
    floor.decode = "rtph264depay ! avdec_h264 ! " + show;
  } else if (codec == "VP8" && conversion) {
    floor.decode = "rtpvp8depay ! vp8dec ! " + show;
  } else {
    std::fprintf(stderr, "usage: floor_receiver --codec H264|VP8 [--scale-to WxH]\n");
    return 2;
  }
  floor.pipeline = gst_pipeline_new("floor");
  floor.webrtc = gst_element_factory_make("webrtcbin", nullptr);
  gst_util_set_object_arg(G_OBJECT(floor.webrtc), "bundle-policy", "max-bundle");
  gst_bin_add(GST_BIN(floor.pipeline), floor.webrtc);
  plumo::gst::gather_on_loopback_too(floor.webrtc);

  GstCaps* caps = CodecCaps(codec);
  GstWebRTCRTPTransceiver* transceiver = nullptr;
  g_signal_emit_by_name(floor.webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                        &transceiver);
  gst_caps_unref(caps);
  gst_object_unref(transceiver);
  g_signal_connect(floor.webrtc, "on-negotiation-needed", G_CALLBACK(OnNegotiationNeeded), &floor);
  g_signal_connect(floor.webrtc, "on-ice-candidate", G_CALLBACK(OnIceCandidate), &floor);
  g_signal_connect(floor.webrtc, "pad-added", G_CALLBACK(OnPadAdded), &floor);

  gst_element_set_state(floor.pipeline, GST_STATE_PLAYING);
  plumo::bench::RunOnInputLines("floor_receiver", [&floor](const nlohmann::json& message) { Apply(floor, message); });

  gst_element_set_state(floor.pipeline, GST_STATE_NULL);
  gst_object_unref(floor.pipeline);
  return 0;
}
