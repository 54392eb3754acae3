/*
 * Asks the GStreamer registry which hardware decoders take a codec, then opens them one by one
 * until one reaches READY, with the codec's software decoder as the last resort.
 * open_video_decoder drives this and gathers the names that failed for the reason text. Nothing is
 * kept between calls, so each one queries the registry afresh.
 */
#include "receiver/sdk/gst/media/video_decoder_choice.h"

#include <cstring>

namespace plumo::gst {
namespace {

std::string joined(const std::vector<std::string> &names) {
  std::string text;
  for (const auto &name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

// Setting a property that an element lacks makes GLib log a warning, so the class is asked for it
// first. Null passes through.
GstElement *keep_decoding_through_errors(GstElement *decoder) {
  if (decoder != nullptr && g_object_class_find_property(G_OBJECT_GET_CLASS(decoder), "max-errors") != nullptr) {
    g_object_set(decoder, "max-errors", -1, nullptr);
  }
  return decoder;
}

GstElement *open_decoder(const std::string &factory) {
  GstElement *decoder = gst_element_factory_make(factory.c_str(), nullptr);
  if (decoder == nullptr) return nullptr;
  if (gst_element_set_state(decoder, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
    return keep_decoding_through_errors(decoder);
  }
  // An element must be back in NULL before its last reference goes. This one is still floating:
  // ref_sink makes it owned without raising the count, so the unref frees it.
  gst_element_set_state(decoder, GST_STATE_NULL);
  gst_object_unref(gst_object_ref_sink(decoder));
  return nullptr;
}

bool is_hardware_video_decoder(GstElementFactory *factory) {
  const char *klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
  return gst_element_factory_list_is_type(factory,
                                          GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO) &&
         klass != nullptr && std::strstr(klass, "Hardware") != nullptr;
}

std::vector<std::string> hardware_video_decoders(const char *coded_media_type) {
  // The hardware type flag widens a factory list instead of narrowing it, so
  // the klass is checked on each decoder.
  GList *decoders = gst_element_factory_list_get_elements(
      GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO, GST_RANK_MARGINAL);
  // These caps carry no fields, and FALSE asks for an intersection only: a decoder that insists on
  // a certain stream-format still matches, where a subset test would leave it out.
  GstCaps *coded = gst_caps_new_empty_simple(coded_media_type);
  GList *taking = gst_element_factory_list_filter(decoders, coded, GST_PAD_SINK, FALSE);
  gst_caps_unref(coded);
  gst_plugin_feature_list_free(decoders);
  taking = g_list_sort(taking, gst_plugin_feature_rank_compare_func);
  std::vector<std::string> names;
  for (GList *item = taking; item != nullptr; item = item->next) {
    if (is_hardware_video_decoder(GST_ELEMENT_FACTORY(item->data))) names.emplace_back(GST_OBJECT_NAME(item->data));
  }
  gst_plugin_feature_list_free(taking);
  return names;
}

// If vah264dec fails and the next candidate opens, the reason reads "hardware; vah264dec failed to
// open".
std::optional<ChosenVideoDecoder> open_video_decoder(const VideoCodecDecoders &codec) {
  const auto hardware = hardware_video_decoders(codec.coded_media_type);
  std::vector<std::string> failed;
  for (const auto &factory : hardware) {
    if (GstElement *decoder = open_decoder(factory)) {
      const std::string reason = failed.empty() ? "hardware" : "hardware; " + joined(failed) + " failed to open";
      return ChosenVideoDecoder{decoder, factory, true, reason};
    }
    failed.push_back(factory);
  }
  GstElement *decoder = open_decoder(codec.software_decoder);
  if (decoder == nullptr) return std::nullopt;
  const std::string reason = failed.empty() ? std::string("software: no hardware decoder for ") + codec.encoding
                                            : "software: " + joined(failed) + " failed to open";
  return ChosenVideoDecoder{decoder, codec.software_decoder, false, reason};
}

}  // namespace plumo::gst
