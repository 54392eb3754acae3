#include "receiver/sdk/gst/media/audio_output.h"

#include <atomic>

#include "receiver/log.h"

namespace plumo::gst {
namespace {

// autoaudiosink quietly swaps in its own fake sink when no real one opens.
bool has_real_device(GstElement *auto_sink) {
  if (gst_element_set_state(auto_sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) return false;
  GstElement *fake = gst_bin_get_by_name(GST_BIN(auto_sink), "fake-audio-sink");
  if (fake == nullptr) return true;
  gst_object_unref(fake);
  return false;
}

// The device sink autoaudiosink chose (an audio base sink such as pulsesink) writes each sample the
// moment it arrives into a small device buffer.
void configure_device_sink(GstElement *auto_sink) {
  GValue item = G_VALUE_INIT;
  GstIterator *sinks = gst_bin_iterate_recurse(GST_BIN(auto_sink));
  while (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
    GObject *element = G_OBJECT(g_value_get_object(&item));
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "buffer-time") != nullptr) {
      g_object_set(element, "sync", FALSE, "buffer-time", static_cast<gint64>(kAudioOutputBufferMs) * 1000,
                   "latency-time", static_cast<gint64>(kAudioOutputPeriodMs) * 1000, nullptr);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(sinks);
}

}  // namespace

GstElement *make_audio_output() {
  GstElement *auto_sink = gst_element_factory_make("autoaudiosink", nullptr);
  if (auto_sink != nullptr) {
    gst_object_ref_sink(auto_sink);
    if (has_real_device(auto_sink)) {
      configure_device_sink(auto_sink);
      return auto_sink;  // left in READY, with its device chosen
    }
    gst_element_set_state(auto_sink, GST_STATE_NULL);
    gst_object_unref(auto_sink);
  }
  static std::atomic<bool> said = false;
  if (!said.exchange(true)) log_line("[PlumoReceiver] No audio output device; received audio is discarded");
  GstElement *discard = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("fakesink", nullptr)));
  // Takes sound as it comes, as the device sink does.
  g_object_set(discard, "sync", FALSE, "async", FALSE, nullptr);
  return discard;
}

}  // namespace plumo::gst
