/*
 * Carries session descriptions and candidate text between the SDK's values and GStreamer's.
 * to_gst_description parses the text and hands back a description the caller must free;
 * from_gst_description prints one to text and leaves its argument untouched. No state is kept, and
 * input that cannot be converted gives null or nullopt.
 */
#include "receiver/sdk/gst/session/session_description_conversion.h"

#include <string_view>

namespace plumo::gst {

GstWebRTCSessionDescription *to_gst_description(const sdk::SessionDescription &description) {
  // GStreamer refuses an empty text with a critical warning, and on any
  // refusal leaves the message it made to the caller.
  if (description.sdp.empty()) return nullptr;
  GstSDPMessage *sdp = nullptr;
  if (gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp) != GST_SDP_OK) {
    if (sdp != nullptr) gst_sdp_message_free(sdp);
    return nullptr;
  }
  GstWebRTCSDPType type = GST_WEBRTC_SDP_TYPE_ANSWER;
  switch (description.type) {
    case sdk::SdpType::kOffer:
      type = GST_WEBRTC_SDP_TYPE_OFFER;
      break;
    case sdk::SdpType::kProvisionalAnswer:
      type = GST_WEBRTC_SDP_TYPE_PRANSWER;
      break;
    case sdk::SdpType::kAnswer:
      type = GST_WEBRTC_SDP_TYPE_ANSWER;
      break;
  }
  // The new description takes over `sdp`, so it must not be freed here.
  return gst_webrtc_session_description_new(type, sdp);
}

std::optional<sdk::SessionDescription> from_gst_description(const GstWebRTCSessionDescription *description) {
  if (description == nullptr || description->sdp == nullptr) return std::nullopt;
  sdk::SdpType type = sdk::SdpType::kAnswer;
  switch (description->type) {
    case GST_WEBRTC_SDP_TYPE_OFFER:
      type = sdk::SdpType::kOffer;
      break;
    case GST_WEBRTC_SDP_TYPE_PRANSWER:
      type = sdk::SdpType::kProvisionalAnswer;
      break;
    // Answers, and any type without a case above, keep the kAnswer set at the start.
    default:
      break;
  }
  char *text = gst_sdp_message_as_text(description->sdp);
  sdk::SessionDescription result{type, text};
  g_free(text);
  return result;
}

std::optional<std::string> candidate_line(const std::string &text) {
  constexpr std::string_view kPrefix = "candidate:";
  std::string line = text.rfind("a=", 0) == 0 ? text.substr(2) : text;
  // The prefix with nothing after it is refused too: "a=candidate:1 1" becomes "candidate:1 1",
  // while "candidate:" alone gives nullopt.
  if (line.rfind(kPrefix, 0) != 0 || line.size() == kPrefix.size()) return std::nullopt;
  return line;
}

}  // namespace plumo::gst
