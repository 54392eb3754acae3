// Keeps the audio branch's queue from holding sound that only waits for the
// output device: each packet is stamped as it enters the queue, and as it
// leaves, AudioBacklogTrimmer weighs how long it waited against how long the
// queue was set to hold it (its min-threshold-time, sound held back for a
// slower picture), and the packets it picks are skipped there, before the
// decoder (which then goes on from the next one as after any lost packet).
// Each trim is logged with the sound it skipped.
#ifndef PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_BACKLOG_DRAIN_H
#define PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_BACKLOG_DRAIN_H

#include <gst/gst.h>

namespace plumo::gst {

// `queue` is a queue element in front of the audio decoder; the probes live on its pads.
void drain_audio_backlog(GstElement *queue);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_MEDIA_AUDIO_BACKLOG_DRAIN_H
