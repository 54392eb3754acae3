// The decoding branches behind webrtcbin's source pads, one per remote track.
// Video: depayloader (asks for a key frame after loss and waits for it) ->
// decoder (default threading: frame threading adds a frame of delay) ->
// videoconvert (passes through when the decoder gives I420) -> appsink
// (no clock sync, newest sample only): each frame reaches the renderers as
// soon as it is decoded. Audio: Opus with loss concealment to the audio
// output. Decoders never stop the stream on errors; the next key frame heals.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_BRANCHES_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_BRANCHES_H

#include <gst/gst.h>

#include <memory>
#include <string>

#include "audio_playout_probe.h"
#include "gst_video_track.h"

namespace plumo::gst {

// Null when the encoding has no decoder here.
std::shared_ptr<GstVideoTrack> link_video_branch(GstBin *bin, GstPad *source, const std::string &encoding,
                                                 const std::string &track_id);
// `on_played` hears when each decoded buffer reaches the ear.
bool link_audio_branch(GstBin *bin, GstPad *source, const std::string &encoding, AudioPlayedCallback on_played);
// Consumes a stream nobody can decode, so that it does not stall the others.
void link_discard_branch(GstBin *bin, GstPad *source);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_BRANCHES_H
