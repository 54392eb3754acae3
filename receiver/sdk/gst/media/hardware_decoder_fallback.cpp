#include "receiver/sdk/gst/media/hardware_decoder_fallback.h"

#include <gst/video/video.h>

#include <string>

#include "receiver/log.h"

namespace plumo::gst {
namespace {

constexpr const char *kSlotKey = "plumo-decoder-slot";

// The bin's state. Read and changed only on the branch's streaming thread
// (buffers and serialized events), once the bin streams.
struct DecoderSlot {
  GstElement *decoder;  // owned by the bin
  std::string hardware_factory;
  std::string software_factory;
  bool fell_back = false;
};

DecoderSlot &slot_of(GstObject *bin) { return *static_cast<DecoderSlot *>(g_object_get_data(G_OBJECT(bin), kSlotKey)); }

void retarget(GstElement *bin, const char *pad_name, GstElement *decoder) {
  GstPad *ghost = gst_element_get_static_pad(bin, pad_name);
  GstPad *target = gst_element_get_static_pad(decoder, pad_name);
  gst_ghost_pad_set_target(GST_GHOST_PAD(ghost), target);
  if (target != nullptr) gst_object_unref(target);
  gst_object_unref(ghost);
}

// On the streaming thread, with the hardware decoder idle (it has just
// returned). False when the software decoder does not open either.
bool fall_back(GstElement *bin, GstPad *sink_ghost) {
  DecoderSlot &slot = slot_of(GST_OBJECT(bin));
  GstElement *software = open_decoder(slot.software_factory);
  if (software == nullptr) return false;
  slot.fell_back = true;
  gst_element_set_state(slot.decoder, GST_STATE_NULL);
  gst_bin_remove(GST_BIN(bin), slot.decoder);
  gst_bin_add(GST_BIN(bin), software);
  slot.decoder = software;
  retarget(bin, "sink", software);
  retarget(bin, "src", software);
  gst_element_sync_state_with_parent(software);
  log_line("[PlumoReceiver] Video decoder %s (software: %s failed on the stream)", slot.software_factory.c_str(),
           slot.hardware_factory.c_str());
  // The failed buffer may have been a frame between key frames.
  gst_pad_push_event(sink_ghost, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
  return true;
}

GstFlowReturn chain(GstPad *pad, GstObject *bin, GstBuffer *buffer) {
  if (slot_of(bin).fell_back) return gst_proxy_pad_chain_default(pad, bin, buffer);
  gst_buffer_ref(buffer);
  const GstFlowReturn result = gst_proxy_pad_chain_default(pad, bin, buffer);
  const bool refused = result == GST_FLOW_NOT_NEGOTIATED || result == GST_FLOW_ERROR;
  if (refused && fall_back(GST_ELEMENT(bin), pad)) return gst_proxy_pad_chain_default(pad, bin, buffer);
  gst_buffer_unref(buffer);
  return result;
}

// One buffer at a time, so that a failure is seen at the buffer it happens on.
GstFlowReturn chain_list(GstPad *pad, GstObject *bin, GstBufferList *list) {
  GstFlowReturn result = GST_FLOW_OK;
  for (guint i = 0; i < gst_buffer_list_length(list) && result == GST_FLOW_OK; ++i) {
    result = chain(pad, bin, gst_buffer_ref(gst_buffer_list_get(list, i)));
  }
  gst_buffer_list_unref(list);
  return result;
}

// A caps refusal shows first as a refused accept-caps query, which comes
// before the caps event would reach on_event: the bin takes what the
// software decoder takes, and the caps event then finds out.
gboolean on_query(GstPad *pad, GstObject *bin, GstQuery *query) {
  if (GST_QUERY_TYPE(query) != GST_QUERY_ACCEPT_CAPS || slot_of(bin).fell_back) {
    return gst_pad_query_default(pad, bin, query);
  }
  gboolean accepted = FALSE;
  if (gst_pad_query_default(pad, bin, query)) gst_query_parse_accept_caps_result(query, &accepted);
  if (accepted) return TRUE;
  GstCaps *caps = nullptr;
  gst_query_parse_accept_caps(query, &caps);
  GstElementFactory *software = gst_element_factory_find(slot_of(bin).software_factory.c_str());
  gst_query_set_accept_caps_result(query, software != nullptr && gst_element_factory_can_sink_all_caps(software, caps));
  if (software != nullptr) gst_object_unref(software);
  return TRUE;
}

gboolean on_event(GstPad *pad, GstObject *bin, GstEvent *event) {
  if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS || slot_of(bin).fell_back) return gst_pad_event_default(pad, bin, event);
  gst_event_ref(event);
  const bool accepted = gst_pad_event_default(pad, bin, event);
  if (!accepted && fall_back(GST_ELEMENT(bin), pad)) return gst_pad_event_default(pad, bin, event);
  gst_event_unref(event);
  return accepted;
}

}  // namespace

GstElement *with_software_fallback(const ChosenVideoDecoder &hardware, const VideoCodecDecoders &codec) {
  GstElement *bin = gst_bin_new(nullptr);
  g_object_set_data_full(G_OBJECT(bin), kSlotKey,
                         new DecoderSlot{hardware.element, hardware.factory, codec.software_decoder},
                         [](gpointer slot) { delete static_cast<DecoderSlot *>(slot); });
  gst_bin_add(GST_BIN(bin), hardware.element);
  for (const char *name : {"sink", "src"}) {
    GstPad *target = gst_element_get_static_pad(hardware.element, name);
    if (target == nullptr) continue;  // the bin will not link: no decoder
    GstPad *ghost = gst_ghost_pad_new(name, target);
    gst_object_unref(target);
    if (GST_PAD_IS_SINK(ghost)) {
      gst_pad_set_chain_function(ghost, chain);
      gst_pad_set_chain_list_function(ghost, chain_list);
      gst_pad_set_event_function(ghost, on_event);
      gst_pad_set_query_function(ghost, on_query);
    }
    gst_element_add_pad(bin, ghost);
  }
  return bin;
}

}  // namespace plumo::gst
