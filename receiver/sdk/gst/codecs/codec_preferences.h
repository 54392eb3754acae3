// The codecs the receiver offers, in order of preference, as webrtcbin
// codec-preference caps. Every codec carries NACK, PLI, FIR and transport-cc
// feedback and the transport-wide congestion-control header extension:
// without them a browser sender cannot retransmit, cannot be asked for a key
// frame, and without transport-cc it falls to a few frames per second.
#ifndef PLUMO_RECEIVER_SDK_GST_CODECS_CODEC_PREFERENCES_H
#define PLUMO_RECEIVER_SDK_GST_CODECS_CODEC_PREFERENCES_H

#include <gst/gst.h>

namespace plumo::gst {

// The transport-wide sequence number's header extension, and its id in every
// offer (the answer keeps the offerer's ids).
constexpr const char *kTransportWideCcUri = "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";
constexpr guint8 kTransportWideCcExtensionId = 3;

// H.264 constrained baseline (payload 102), VP8 (96), VP9 (98).
GstCaps *video_codec_preferences();
// Opus (111).
GstCaps *audio_codec_preferences();

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_CODECS_CODEC_PREFERENCES_H
