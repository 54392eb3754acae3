/*
 * Tells a callback when each timestamped audio buffer will be heard. watch_audio_playout finds the
 * element that plays, searching nested bins if need be, and puts a buffer probe on its sink pad.
 * For each buffer the probe adds the playing time of the sound already queued in the device to the
 * monotonic clock, and passes this with the buffer's timestamp, both in nanoseconds, on the thread
 * that pushes the buffer.
 */
#include "audio_playout_probe.h"

#include <gst/audio/audio.h>

namespace plumo::gst {
namespace {

// The element that plays: `output` itself, or the sink inside the bin.
GstElement *ref_playing_sink(GstElement *output) {
  if (!GST_IS_BIN(output)) return GST_ELEMENT(gst_object_ref(output));
  GstElement *sink = nullptr;
  GValue item = G_VALUE_INIT;
  GstIterator *sinks = gst_bin_iterate_sinks(GST_BIN(output));
  // The first sink found ends the search; a nested bin without one yields null and the loop goes
  // on. The sink needs its own reference, as resetting the item drops the iterator's.
  while (sink == nullptr && gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
    auto *element = GST_ELEMENT(g_value_get_object(&item));
    sink = GST_IS_BIN(element) ? ref_playing_sink(element) : GST_ELEMENT(gst_object_ref(element));
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(sinks);
  return sink;
}

// How long the sound the device has queued takes to play.
int64_t device_delay_ns(GstElement *sink) {
  if (!GST_IS_AUDIO_BASE_SINK(sink)) return 0;
  GstAudioRingBuffer *ring = nullptr;
  // The lock covers reading the pointer and taking a reference, which keeps the ring buffer alive
  // after the unlock.
  GST_OBJECT_LOCK(sink);
  if (GST_AUDIO_BASE_SINK(sink)->ringbuffer != nullptr) {
    ring = GST_AUDIO_RING_BUFFER(gst_object_ref(GST_AUDIO_BASE_SINK(sink)->ringbuffer));
  }
  GST_OBJECT_UNLOCK(sink);
  if (ring == nullptr) return 0;
  int64_t delay = 0;
  const int rate = GST_AUDIO_INFO_RATE(&ring->spec.info);
  if (gst_audio_ring_buffer_is_acquired(ring) && rate > 0) {
    // The delay is counted in sample frames: 480 at 48000 Hz give 10,000,000 ns.
    delay = static_cast<int64_t>(gst_util_uint64_scale_int(gst_audio_ring_buffer_delay(ring), GST_SECOND, rate));
  }
  gst_object_unref(ring);
  return delay;
}

struct Watch {
  GstElement *sink;  // not owned: the probe lives on its pad
  AudioPlayedCallback callback;
};

// Audio elements push single buffers, never lists.
GstPadProbeReturn on_buffer(GstPad *, GstPadProbeInfo *info, gpointer user_data) {
  const auto *watch = static_cast<Watch *>(user_data);
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
  const int64_t heard_at = g_get_monotonic_time() * 1000 + device_delay_ns(watch->sink);
  watch->callback(static_cast<int64_t>(GST_BUFFER_PTS(buffer)), heard_at);
  return GST_PAD_PROBE_OK;
}

}  // namespace

void watch_audio_playout(GstElement *output, AudioPlayedCallback callback) {
  GstElement *sink = ref_playing_sink(output);
  if (sink == nullptr) return;
  if (GstPad *pad = gst_element_get_static_pad(sink, "sink")) {
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, on_buffer, new Watch{sink, std::move(callback)},
                      [](gpointer watch) { delete static_cast<Watch *>(watch); });
    gst_object_unref(pad);
  }
  gst_object_unref(sink);
}

}  // namespace plumo::gst
