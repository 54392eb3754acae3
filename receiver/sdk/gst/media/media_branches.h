// The decoding branches behind webrtcbin's source pads, one per remote track.
// Video: depayloader (asks for a key frame after loss and waits for it) ->
// decoder (a hardware one when it opens, see video_decoder_choice.h; software
// ones keep their default threading: frame threading adds a frame of delay) ->
// videoconvert (passes through when the decoder gives I420; a hardware
// decoder's NV12 becomes I420 here) -> appsink (system memory only, so that a
// hardware decoder copies each picture out of its device memory itself, once;
// no clock sync, newest sample only): each frame reaches the renderers as soon
// as it is decoded, or held back to wait for slower sound (picture_hold.h).
// Audio: a leaky queue (which can hold sound back to wait for the picture, and
// skips sound that would only stand waiting for the device, audio_backlog_drain.h) ->
// Opus with loss concealment -> the audio output.
// Decoders never stop the stream on errors; the next key frame heals.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_MEDIA_BRANCHES_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_MEDIA_BRANCHES_H

#include <gst/gst.h>

#include <memory>
#include <string>

#include "receiver/sdk/gst/media/gst_video_track.h"
#include "receiver/sdk/gst/media/picture_hold.h"
#include "receiver/sdk/gst/timing/audio_playout_probe.h"
#include "receiver/sdk/gst/timing/decode_time_meter.h"

namespace plumo::gst {

struct VideoBranch {
  std::shared_ptr<GstVideoTrack> track;
  std::shared_ptr<PictureHold> hold;
  std::shared_ptr<DecodeTimeMeter> decode_time;
};

// Null members when the encoding has no decoder here; a null hold when no
// queue could be made for it (the picture is then never held).
VideoBranch link_video_branch(GstBin *bin, GstPad *source, const std::string &encoding, const std::string &track_id);
// `on_played` hears when each decoded buffer reaches the ear. Returns the
// branch's queue (owned by the bin), which can hold sound back, or null when
// the branch could not be made.
GstElement *link_audio_branch(GstBin *bin, GstPad *source, const std::string &encoding, AudioPlayedCallback on_played);
// Makes the audio branch's queue hold `hold_ms` of sound before it plays.
void hold_audio_back(GstElement *queue, unsigned hold_ms);
// Consumes a stream nobody can decode, so that it does not stall the others.
void link_discard_branch(GstBin *bin, GstPad *source);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_MEDIA_BRANCHES_H
