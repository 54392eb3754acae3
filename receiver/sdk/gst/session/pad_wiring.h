// Wires each source pad webrtcbin adds: the media its caps name, and the
// decoding branch of that media behind it (media_branches.h). A video pad's
// key-frame requests pass a limiter (key_frame_request_limiter.h); a stream
// that nothing here decodes is discarded, with a log line, so that it does not
// stall the others.
//
// On the streaming thread that adds the pad.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_PAD_WIRING_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_PAD_WIRING_H

#include <gst/gst.h>

#include <memory>
#include <string>

#include "receiver/sdk/gst/media/picture_hold.h"
#include "receiver/sdk/gst/timing/audio_playout_probe.h"
#include "receiver/sdk/gst/timing/decode_time_meter.h"
#include "receiver/sdk/media_track.h"

namespace plumo::gst {

// What the caps of a pad carry: "video", "audio" or another media, and its
// encoding ("H264", "OPUS", ...); empty when the caps do not say.
struct PadMedia {
  std::string kind;
  std::string encoding_name;
};
PadMedia media_of(GstPad *pad);

// What a pad was wired to. A null track: the stream is discarded.
struct WiredPad {
  std::shared_ptr<sdk::MediaStreamTrack> track;
  std::shared_ptr<PictureHold> picture_hold;     // video that can be held back
  std::shared_ptr<DecodeTimeMeter> decode_time;  // video
  GstElement *sound_hold_queue = nullptr;        // audio; owned by the bin
};

// `on_sound_heard` hears when each decoded audio buffer reaches the ear.
WiredPad wire_source_pad(GstBin *bin, GstPad *pad, const PadMedia &media, const std::string &track_id,
                         AudioPlayedCallback on_sound_heard);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_PAD_WIRING_H
