/*
 * Reads a new pad's media kind and encoding from its caps, then links the matching decoding branch
 * behind it. The track is the sign of success: whatever leaves it null, another kind of media or a
 * branch that gave no track, ends in the discard branch.
 */
#include "receiver/sdk/gst/session/pad_wiring.h"

#include "receiver/log.h"
#include "receiver/sdk/gst/feedback/key_frame_request_limiter.h"
#include "receiver/sdk/gst/media/media_branches.h"
#include "receiver/sdk/gst/session/gst_rtp_receiver.h"

namespace plumo::gst {

PadMedia media_of(GstPad *pad) {
  GstCaps *caps = gst_pad_get_current_caps(pad);
  // A pad with no negotiated caps yet still answers a query with the caps it could carry. Either
  // call hands over a reference, released below.
  if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
  const GstStructure *structure = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
  const char *media = structure ? gst_structure_get_string(structure, "media") : nullptr;
  const char *encoding = structure ? gst_structure_get_string(structure, "encoding-name") : nullptr;
  // The two strings belong to the caps, so they are copied into the result before the unref.
  PadMedia result{media ? media : "", encoding ? encoding : ""};
  gst_caps_unref(caps);
  return result;
}

WiredPad wire_source_pad(GstBin *bin, GstPad *pad, const PadMedia &media, const std::string &track_id,
                         AudioPlayedCallback on_sound_heard) {
  WiredPad wired;
  if (media.kind == sdk::kVideoKind) {
    limit_key_frame_requests(pad, std::make_shared<KeyFrameRequestLimiter>());
    auto branch = link_video_branch(bin, pad, media.encoding_name, track_id);
    wired.track = branch.track;
    wired.picture_hold = branch.hold;
    wired.decode_time = branch.decode_time;
  } else if (media.kind == sdk::kAudioKind) {
    wired.sound_hold_queue = link_audio_branch(bin, pad, media.encoding_name, std::move(on_sound_heard));
    if (wired.sound_hold_queue != nullptr) wired.track = std::make_shared<RemoteAudioTrack>(track_id);
  }
  if (!wired.track) {
    log_line("[PlumoReceiver] No decoder for %s %s; the stream is discarded", media.kind.c_str(),
             media.encoding_name.c_str());
    link_discard_branch(bin, pad);
  }
  return wired;
}

}  // namespace plumo::gst
