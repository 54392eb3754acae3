#include "receiver/sdk/gst/timing/audio_playout_probe.h"

#include <gst/audio/audio.h>

#include <algorithm>

namespace plumo::gst {
namespace {

// The element that plays: `output` itself, or the sink inside the bin.
GstElement *ref_playing_sink(GstElement *output) {
  if (!GST_IS_BIN(output)) return GST_ELEMENT(gst_object_ref(output));
  GstElement *sink = nullptr;
  GValue item = G_VALUE_INIT;
  GstIterator *sinks = gst_bin_iterate_sinks(GST_BIN(output));
  while (sink == nullptr && gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
    auto *element = GST_ELEMENT(g_value_get_object(&item));
    sink = GST_IS_BIN(element) ? ref_playing_sink(element) : GST_ELEMENT(gst_object_ref(element));
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(sinks);
  return sink;
}

struct Watch {
  GstElement *sink;  // not owned: the probe lives on its pad
  AudioPlayedCallback callback;
  uint64_t samples_written = 0;  // handed to the device so far; streaming thread only
};

GstAudioRingBuffer *ref_ring_buffer(GstElement *sink) {
  if (!GST_IS_AUDIO_BASE_SINK(sink)) return nullptr;
  GstAudioRingBuffer *ring = nullptr;
  GST_OBJECT_LOCK(sink);
  if (GST_AUDIO_BASE_SINK(sink)->ringbuffer != nullptr) {
    ring = GST_AUDIO_RING_BUFFER(gst_object_ref(GST_AUDIO_BASE_SINK(sink)->ringbuffer));
  }
  GST_OBJECT_UNLOCK(sink);
  return ring;
}

// How long the sound the device holds takes to play, and counts `buffer` as
// handed to it. Not every device reports its delay (pulsesink's answers 0),
// so it is also worked out as what was written less what the device says it
// has played; a device that ran dry plays on from silence, which holds
// nothing of ours.
int64_t device_delay_ns(Watch &watch, GstPad *pad, GstBuffer *buffer) {
  GstAudioInfo format;
  GstCaps *caps = gst_pad_get_current_caps(pad);
  const bool known = caps != nullptr && gst_audio_info_from_caps(&format, caps);
  if (caps != nullptr) gst_caps_unref(caps);
  if (!known) return 0;
  GstAudioRingBuffer *ring = ref_ring_buffer(watch.sink);
  if (ring == nullptr) return 0;
  int64_t delay = 0;
  const int rate = GST_AUDIO_INFO_RATE(&format);
  const int frame_bytes = GST_AUDIO_INFO_BPF(&format);
  if (gst_audio_ring_buffer_is_acquired(ring) && rate > 0 && frame_bytes > 0) {
    const uint64_t played = gst_audio_ring_buffer_samples_done(ring);
    watch.samples_written = std::max(watch.samples_written, played);
    // Never more than the device buffer can hold.
    gint64 buffer_time_us = 0;
    g_object_get(watch.sink, "buffer-time", &buffer_time_us, nullptr);
    const uint64_t capacity = gst_util_uint64_scale_int(static_cast<uint64_t>(buffer_time_us), rate, 1000000);
    const uint64_t queued =
        std::min(capacity, std::max<uint64_t>(gst_audio_ring_buffer_delay(ring), watch.samples_written - played));
    delay = static_cast<int64_t>(gst_util_uint64_scale_int(queued, GST_SECOND, rate));
    watch.samples_written += gst_buffer_get_size(buffer) / frame_bytes;
  }
  gst_object_unref(ring);
  return delay;
}

// Audio elements push single buffers, never lists.
GstPadProbeReturn on_buffer(GstPad *pad, GstPadProbeInfo *info, gpointer user_data) {
  auto *watch = static_cast<Watch *>(user_data);
  GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (buffer == nullptr || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
  const int64_t heard_at = g_get_monotonic_time() * 1000 + device_delay_ns(*watch, pad, buffer);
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
