/*
 * Turns the SDK's offer/answer calls into webrtcbin action signals, and the promise replies back
 * into completions. Input refused before it reaches webrtcbin completes with an error on the
 * calling thread; offers and descriptions that are passed on complete from the promise handler.
 * The list of transceiver kinds, under its own mutex, keeps create_offer from adding a second
 * transceiver of a kind. The remaining methods look up the mid and track id that belong to an
 * m-line or pad.
 */
#include "receiver/sdk/gst/session/sdp_operations.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cstring>

#include "receiver/sdk/gst/codecs/codec_preferences.h"
#include "receiver/sdk/gst/session/promise_reply.h"
#include "receiver/sdk/gst/session/session_description_conversion.h"

namespace plumo::gst {
namespace {

constexpr const char *kErrorDomain = "GstWebRTC";

// A GError's own code and message win; without one the code is -1 and the fallback is the text.
sdk::Error error_from(const GError *error, const char *fallback) {
  if (error != nullptr) return sdk::Error{kErrorDomain, error->code, error->message};
  return sdk::Error{kErrorDomain, -1, fallback};
}

}  // namespace

void SdpOperations::add_transceiver(sdk::MediaType type, sdk::TransceiverDirection direction) {
  // Indexed by the numeric value of sdk::TransceiverDirection, so the order must match that enum:
  // kRecvOnly has to be 2 to select RECVONLY. Reordering either side alone would ask webrtcbin for
  // the wrong direction.
  static constexpr GstWebRTCRTPTransceiverDirection kDirections[] = {
      GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY,
      GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE};
  GstCaps *caps = type == sdk::MediaType::kVideo ? video_codec_preferences() : audio_codec_preferences();
  GstWebRTCRTPTransceiver *transceiver = nullptr;
  g_signal_emit_by_name(webrtcbin_, "add-transceiver", kDirections[static_cast<int>(direction)], caps, &transceiver);
  gst_caps_unref(caps);
  // Nothing is recorded for a failed attempt, so a later create_offer can try this kind again.
  if (transceiver == nullptr) return;
  // Retransmission is worth it for video, where a lost packet costs a frame;
  // late audio is concealed instead.
  if (type == sdk::MediaType::kVideo) g_object_set(transceiver, "do-nack", TRUE, nullptr);
  gst_object_unref(transceiver);
  // The lock covers only the list and not the signal above, so handlers that run during the
  // emission do not find it held.
  std::lock_guard lock(mutex_);
  transceiver_types_.push_back(type);
}

// Counts a transceiver of the kind whatever its direction, so a send-only video one also keeps
// create_offer from adding another for video.
bool SdpOperations::has_transceiver(sdk::MediaType type) const {
  std::lock_guard lock(mutex_);
  return std::find(transceiver_types_.begin(), transceiver_types_.end(), type) != transceiver_types_.end();
}

void SdpOperations::create_offer(const sdk::OfferOptions &options, sdk::SessionDescriptionCompletion completion) {
  // Asking to receive a kind without a transceiver for it adds a
  // receive-only one, as the legacy offer options do.
  if (options.offer_to_receive_video && !has_transceiver(sdk::MediaType::kVideo)) {
    add_transceiver(sdk::MediaType::kVideo, sdk::TransceiverDirection::kRecvOnly);
  }
  if (options.offer_to_receive_audio && !has_transceiver(sdk::MediaType::kAudio)) {
    add_transceiver(sdk::MediaType::kAudio, sdk::TransceiverDirection::kRecvOnly);
  }
  GstPromise *promise = promise_with_handler([completion](const GstStructure *reply, const GError *error) {
    GstWebRTCSessionDescription *offer = nullptr;
    if (reply != nullptr && error == nullptr) {
      gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    }
    // An interrupted promise, an error and a reply without an offer all end here; the fallback
    // text serves the cases that bring no GError.
    if (offer == nullptr) {
      completion(std::nullopt, error_from(error, "No offer was created"));
      return;
    }
    auto description = from_gst_description(offer);
    // The structure handed out a copy of the offer, which is ours to free once converted.
    gst_webrtc_session_description_free(offer);
    completion(description, std::nullopt);
  });
  g_signal_emit_by_name(webrtcbin_, "create-offer", nullptr, promise);
  // Gives up only the reference made here; webrtcbin keeps its own until it has answered.
  gst_promise_unref(promise);
}

void SdpOperations::set_local_description(const sdk::SessionDescription &description, sdk::Completion completion) {
  set_description("set-local-description", description, std::move(completion));
}

void SdpOperations::set_remote_description(const sdk::SessionDescription &description, sdk::Completion completion) {
  set_description("set-remote-description", description, std::move(completion));
}

void SdpOperations::set_description(const char *action, const sdk::SessionDescription &description,
                                    sdk::Completion completion) {
  GstWebRTCSessionDescription *gst_description = to_gst_description(description);
  if (gst_description == nullptr) {
    // Completes before this method returns, so the caller must not hold a lock that its completion
    // also takes.
    completion(sdk::Error{kErrorDomain, -1, "The SDP text could not be parsed"});
    return;
  }
  GstPromise *promise = promise_with_handler([completion](const GstStructure *, const GError *error) {
    completion(error != nullptr ? sdk::MaybeError(error_from(error, "")) : std::nullopt);
  });
  g_signal_emit_by_name(webrtcbin_, action, gst_description, promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(gst_description);
}

void SdpOperations::add_ice_candidate(const sdk::IceCandidate &candidate, sdk::Completion completion) {
  const auto line = candidate_line(candidate.sdp);
  // The index is checked before the cast to unsigned below, where -1 would become 4294967295.
  if (!line || candidate.mline_index < 0) {
    completion(sdk::Error{kErrorDomain, -1, "Invalid ICE candidate: " + candidate.sdp});
    return;
  }
  // webrtcbin queues the candidate (until the remote description is set) and
  // reports no result of its own.
  g_signal_emit_by_name(webrtcbin_, "add-ice-candidate", static_cast<guint>(candidate.mline_index), line->c_str());
  // Success means only that the candidate was well formed and handed over, not that it can be
  // reached.
  completion(std::nullopt);
}

std::optional<std::string> SdpOperations::mid_of(guint mline_index) const {
  GstWebRTCRTPTransceiver *transceiver = nullptr;
  g_signal_emit_by_name(webrtcbin_, "get-transceiver", static_cast<gint>(mline_index), &transceiver);
  if (transceiver == nullptr) return std::nullopt;
  gchar *mid = nullptr;
  g_object_get(transceiver, "mid", &mid, nullptr);
  gst_object_unref(transceiver);
  std::optional<std::string> result;
  // A mid that is unset or empty gives no value, so callers need not test for an empty string.
  if (mid != nullptr && *mid != '\0') result = mid;
  g_free(mid);
  return result;
}

// Starts from a name made of kind and m-line index, such as "video-1", and replaces it when the
// remote description's msid names the track. Before a remote description is set, the made-up name
// is returned.
std::string SdpOperations::track_id_of(GstPad *pad, const char *kind) const {
  GstWebRTCRTPTransceiver *transceiver = nullptr;
  g_object_get(pad, "transceiver", &transceiver, nullptr);
  guint mline = 0;
  if (transceiver != nullptr) {
    g_object_get(transceiver, "mlineindex", &mline, nullptr);
    gst_object_unref(transceiver);
  }
  std::string track_id = std::string(kind) + "-" + std::to_string(mline);
  GstWebRTCSessionDescription *remote = nullptr;
  g_object_get(webrtcbin_, "remote-description", &remote, nullptr);
  if (remote == nullptr) return track_id;
  // The index comes from the transceiver and not from this SDP, so it is checked against the
  // number of media sections first.
  if (mline < gst_sdp_message_medias_len(remote->sdp)) {
    const char *msid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(remote->sdp, mline), "msid");
    const char *space = msid != nullptr ? std::strchr(msid, ' ') : nullptr;
    // An msid holds a stream id, a space and a track id: "s1 v1" gives "v1", while "s1" alone
    // keeps the made-up name. The text is copied here because msid points into the description
    // freed below.
    if (space != nullptr && space[1] != '\0') track_id = space + 1;
  }
  gst_webrtc_session_description_free(remote);
  return track_id;
}

}  // namespace plumo::gst
