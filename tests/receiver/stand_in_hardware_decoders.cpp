#include "stand_in_hardware_decoders.h"

#include <atomic>
#include <memory>

#include "receiver/sdk/gst/media/video_decoder_choice.h"

namespace plumo::testing {
namespace {

// Fails the change to READY, where a real hardware decoder opens its device.
GstStateChangeReturn fail_to_open(GstElement *element, GstStateChange transition) {
  // Other transitions go to GstElement's own handler, fetched from the base class because this
  // type's own slot holds this very function and would call itself without end.
  if (transition == GST_STATE_CHANGE_NULL_TO_READY) return GST_STATE_CHANGE_FAILURE;
  auto *element_class = GST_ELEMENT_CLASS(g_type_class_peek(GST_TYPE_ELEMENT));
  return element_class->change_state(element, transition);
}

GstFlowReturn refuse_the_stream(GstPad *, GstObject *decoder, GstBuffer *buffer) {
  // A chain function owns its buffer, so it is released even though it is refused.
  gst_buffer_unref(buffer);
  GError *error =
      g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "The device cannot decode this stream");
  // The message keeps a copy of the error, so ours is freed after posting.
  gst_element_post_message(GST_ELEMENT(decoder), gst_message_new_error(decoder, error, nullptr));
  g_error_free(error);
  return GST_FLOW_NOT_NEGOTIATED;
}

// Takes ownership of the event and reports it handled; nothing is passed on to the source pad.
gboolean take_event(GstPad *, GstObject *, GstEvent *event) {
  gst_event_unref(event);
  return TRUE;
}

// Runs for each new element; the two templates it looks up were added by init_stand_in_class,
// which GObject runs before the first instance.
void init_stand_in(GTypeInstance *instance, gpointer klass) {
  auto *element_class = GST_ELEMENT_CLASS(klass);
  GstPad *sink = gst_pad_new_from_template(gst_element_class_get_pad_template(element_class, "sink"), "sink");
  gst_pad_set_chain_function(sink, refuse_the_stream);
  gst_pad_set_event_function(sink, take_event);
  gst_element_add_pad(GST_ELEMENT(instance), sink);
  GstPad *src = gst_pad_new_from_template(gst_element_class_get_pad_template(element_class, "src"), "src");
  gst_element_add_pad(GST_ELEMENT(instance), src);
}

// Each stand-in is a type of its own, made from its description (kept for
// the life of the process, as the type is).
void init_stand_in_class(gpointer klass, gpointer class_data) {
  const auto *decoder = static_cast<const StandInDecoder *>(class_data);
  auto *element_class = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_metadata(element_class, decoder->name.c_str(), "Codec/Decoder/Video/Hardware",
                                 "A hardware decoder's stand-in for tests", "Plumo TV");
  GstCaps *coded = gst_caps_from_string(decoder->coded_caps.c_str());
  gst_element_class_add_pad_template(element_class, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, coded));
  gst_caps_unref(coded);
  GstCaps *raw = gst_caps_from_string("video/x-raw(memory:VAMemory),format=NV12; video/x-raw,format=NV12");
  gst_element_class_add_pad_template(element_class, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, raw));
  gst_caps_unref(raw);
  if (!decoder->opens) element_class->change_state = fail_to_open;
}

GType stand_in_type(const StandInDecoder &decoder) {
  // A static type can't be unregistered and its name can't be used twice, so the count runs on
  // across objects: after a first one with two decoders, the next starts at 3.
  static std::atomic<int> types_made = 0;
  GTypeInfo info{};
  info.class_size = sizeof(GstElementClass);
  info.class_init = init_stand_in_class;
  // The class is set up after this function returns, so it needs a copy that outlives the caller's
  // description.
  info.class_data = new StandInDecoder(decoder);
  info.instance_size = sizeof(GstElement);
  info.instance_init = init_stand_in;
  const std::string type_name = "PlumoStandIn" + std::to_string(++types_made);
  return g_type_register_static(GST_TYPE_ELEMENT, type_name.c_str(), &info, GTypeFlags{});
}

}  // namespace

StandInHardwareDecoders::StandInHardwareDecoders(const std::vector<StandInDecoder> &decoders) {
  gst_init(nullptr, nullptr);
  GstRegistry *registry = gst_registry_get();
  GList *video_decoders = gst_element_factory_list_get_elements(
      GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO, GST_RANK_NONE);
  for (GList *item = video_decoders; item != nullptr; item = item->next) {
    if (!gst::is_hardware_video_decoder(GST_ELEMENT_FACTORY(item->data))) continue;
    // The list still holds a reference here, so the factory survives its removal until the next
    // line takes one to keep.
    gst_registry_remove_feature(registry, GST_PLUGIN_FEATURE(item->data));
    machine_decoders_ = g_list_prepend(machine_decoders_, gst_object_ref(item->data));
  }
  gst_plugin_feature_list_free(video_decoders);
  for (const auto &decoder : decoders) {
    gst_element_register(nullptr, decoder.name.c_str(), decoder.rank, stand_in_type(decoder));
    registered_.push_back(decoder.name);
  }
}

StandInHardwareDecoders::~StandInHardwareDecoders() {
  GstRegistry *registry = gst_registry_get();
  for (const auto &name : registered_) {
    if (GstPluginFeature *feature = gst_registry_lookup_feature(registry, name.c_str())) {
      gst_registry_remove_feature(registry, feature);
      gst_object_unref(feature);
    }
  }
  for (GList *item = machine_decoders_; item != nullptr; item = item->next) {
    gst_registry_add_feature(registry, GST_PLUGIN_FEATURE(item->data));
  }
  gst_plugin_feature_list_free(machine_decoders_);
}

}  // namespace plumo::testing
