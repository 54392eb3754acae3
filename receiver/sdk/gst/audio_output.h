// The sink for received audio: the system's default output, or, on a machine
// without an audio device, a sink that discards (said once per process), so
// that the receiver keeps working either way.
#ifndef PLUMO_RECEIVER_SDK_GST_AUDIO_OUTPUT_H
#define PLUMO_RECEIVER_SDK_GST_AUDIO_OUTPUT_H

#include <gst/gst.h>

namespace plumo::gst {

// Returns a full reference; the caller adds it to a bin and drops its own.
GstElement *make_audio_output();

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_AUDIO_OUTPUT_H
