/*
 * Translates between the SDK's session description and GStreamer's by way of SDP text, with one
 * function for each direction. Both are stateless; a description returned by to_gst_description
 * belongs to the caller, and from_gst_description only reads its argument.
 */
#include "session_description_conversion.h"

namespace plumo::gst {

GstWebRTCSessionDescription *to_gst_description(const sdk::SessionDescription &description) {
  GstSDPMessage *sdp = nullptr;
  if (gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp) != GST_SDP_OK) return nullptr;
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
  // Ownership of `sdp` passes to the new description, which frees it with itself.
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
    default:
      break;
  }
  // The text is a fresh GLib allocation, released only once `result` has its own copy.
  char *text = gst_sdp_message_as_text(description->sdp);
  sdk::SessionDescription result{type, text};
  g_free(text);
  return result;
}

}  // namespace plumo::gst
