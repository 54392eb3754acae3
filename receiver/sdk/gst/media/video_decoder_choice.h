// Picks the decoder of one incoming video stream from the GStreamer registry
// when the stream arrives: a hardware decoder when the machine has one that
// works (VA-API, V4L2 stateless or stateful, or any other the registry lists
// for the codec, best rank first), the codec's software decoder otherwise.
//
// A hardware decoder finds out that its device or driver is missing or busy
// when it opens (its change to READY). Each candidate is opened before it is
// linked, so one that fails costs the stream nothing: the stream's first key
// frame goes to whichever decoder is chosen. (A hardware decoder that opens
// but then refuses the stream is handled by hardware_decoder_fallback.h.) The
// reason for the choice goes with it, for the one log line per stream.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_VIDEO_DECODER_CHOICE_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_VIDEO_DECODER_CHOICE_H

#include <gst/gst.h>

#include <optional>
#include <string>
#include <vector>

namespace plumo::gst {

// What decoding one codec needs: the caps its depayloader gives (the media
// type is enough), and the software decoder that every build has.
struct VideoCodecDecoders {
  const char *encoding;          // "H264"
  const char *coded_media_type;  // "video/x-h264"
  const char *software_decoder;  // "avdec_h264"
};

struct ChosenVideoDecoder {
  GstElement *element;  // a floating reference, already opened (READY)
  std::string factory;  // "vah264dec"
  bool hardware;
  std::string reason;  // "hardware", "software: vah264dec failed to open", ...
};

// Keeps a decoder going through broken frames, where it can be told to: the
// next key frame heals the picture. Returns `decoder`.
GstElement *keep_decoding_through_errors(GstElement *decoder);

// A new decoder of `factory` that has opened (reached READY) and keeps going
// through broken frames, as a floating reference; null when it cannot be
// made or fails to open.
GstElement *open_decoder(const std::string &factory);

// Whether `factory` makes video decoders that run on hardware (its klass says
// "Hardware", as VA-API, V4L2 and other accelerated decoders do).
bool is_hardware_video_decoder(GstElementFactory *factory);

// The registry's hardware decoders that take `coded_media_type`, in the
// order they are tried: highest rank first, then by name. Decoders of rank
// none are left out, as GStreamer's own autoplugging leaves them.
std::vector<std::string> hardware_video_decoders(const char *coded_media_type);

// The first candidate that opens; none when not even the software decoder does.
std::optional<ChosenVideoDecoder> open_video_decoder(const VideoCodecDecoders &codec);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_VIDEO_DECODER_CHOICE_H
