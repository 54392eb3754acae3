// A hardware video decoder that can still hand the stream over to software.
// Opening proves the device is there, not that it can decode this stream: a
// driver may lack the stream's profile or size, and says so only at the
// stream's first frame, with a flow error that would otherwise stop the
// video branch. The hardware decoder therefore sits in a bin whose sink pad
// watches what the decoder answers; on a caps refusal or a flow error it puts
// the codec's software decoder in its place, on the streaming thread, hands
// it the same caps and the very buffer that failed (usually the stream's
// first key frame, so no picture is lost), asks the sender for a key frame
// in case it was not one, and logs the new choice.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_HARDWARE_DECODER_FALLBACK_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_HARDWARE_DECODER_FALLBACK_H

#include <gst/gst.h>

#include "receiver/sdk/gst/media/video_decoder_choice.h"

namespace plumo::gst {

// A bin (floating) with "sink" and "src" pads around `hardware.element`,
// which it takes.
GstElement *with_software_fallback(const ChosenVideoDecoder &hardware, const VideoCodecDecoders &codec);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_HARDWARE_DECODER_FALLBACK_H
