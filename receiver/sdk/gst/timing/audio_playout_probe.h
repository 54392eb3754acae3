// Finds out when received sound is heard. A probe on the pad of the sink that
// plays it sees each buffer as the sink takes it; an audio device sink still
// holds the sound queued before it (its ring buffer's delay), so the buffer's
// first sample is heard that much later. A sink that discards plays nothing
// back: it counts as a device without delay.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_AUDIO_PLAYOUT_PROBE_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_AUDIO_PLAYOUT_PROBE_H

#include <gst/gst.h>

#include <cstdint>
#include <functional>

namespace plumo::gst {

// Called on the sink's streaming thread with the buffer's presentation
// timestamp and when it will be heard (monotonic ns).
using AudioPlayedCallback = std::function<void(int64_t pts_ns, int64_t heard_at_ns)>;

// `output` is the audio output element (a sink, or a bin around one).
void watch_audio_playout(GstElement *output, AudioPlayedCallback callback);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_AUDIO_PLAYOUT_PROBE_H
