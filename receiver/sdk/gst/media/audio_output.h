// The sink for received audio: the system's default output, or, on a machine
// without an audio device, a sink that discards (said once per process), so
// that the receiver keeps working either way.
//
// Sound plays the moment it leaves the jitter buffer and is decoded, as video
// is shown: the jitter buffer is the one deliberate delay (besides holding
// sound back for a slower picture, see LipSyncMatcher), and the device's
// own buffer is kept small. Played against the pipeline clock instead, the
// output dropped nearly every sample on a busy machine (it heard a tenth of a
// second now and then), and its default 200 ms buffer alone was more than the
// whole latency budget.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_OUTPUT_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_OUTPUT_H

#include <gst/gst.h>

namespace plumo::gst {

// How much audio the output device holds at most, and the size of each write into it. Measured on
// a loaded 2-core machine: 20 ms lost sound (half the test beeps in one run), 30 ms lost some in two
// runs of four (beeps heard 0.77 and 0.81 against 0.92-0.94 with 40 ms), 40 ms none. Again with
// nothing queued in front of the device (audio_backlog_drain.h), on a 15-core machine under a load
// of 7 to 23: in one-minute runs the audio server ran dry up to 3 times with 20 or 30 ms (or 20 ms in
// 5 ms writes), never with 40 ms (of which PulseAudio grants 30); side by side for five minutes,
// 30 ms ran dry 3 times and 40 ms once, for 4 ms less delay.
inline constexpr unsigned kAudioOutputBufferMs = 40;
inline constexpr unsigned kAudioOutputPeriodMs = 10;

// Returns a full reference; the caller adds it to a bin and drops its own.
GstElement *make_audio_output();

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_OUTPUT_H
