#include "receiver/sdk/gst/session/pipeline_bus.h"

#include <algorithm>
#include <string>

#include "common/gerror_text.h"
#include "receiver/log.h"

namespace plumo::gst {
namespace {

// On the thread that posts `message`; `pipeline_pointer` is the pipeline.
GstBusSyncReply on_bus_message(GstBus *, GstMessage *message, gpointer pipeline_pointer) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError *error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      log_line("[PlumoReceiver] Media pipeline error from %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
               take_error_text(error, "unknown").c_str());
      break;
    }
    case GST_MESSAGE_WARNING: {
      // For one, an element that cannot keep to the latency asked of it.
      GError *warning = nullptr;
      gchar *details = nullptr;
      gst_message_parse_warning(message, &warning, &details);
      std::string detail_line = details ? details : "no details";
      std::replace(detail_line.begin(), detail_line.end(), '\n', ' ');
      log_line("[PlumoReceiver] Media pipeline warning from %s: %s (%s)", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
               take_error_text(warning, "unknown").c_str(), detail_line.c_str());
      g_free(details);
      break;
    }
    case GST_MESSAGE_LATENCY:
      // A sink joined a live pipeline: spread the new latency from a thread
      // that holds no stream lock.
      gst_element_call_async(
          GST_ELEMENT(pipeline_pointer),
          [](GstElement *pipeline, gpointer) { gst_bin_recalculate_latency(GST_BIN(pipeline)); }, nullptr, nullptr);
      break;
    default:
      break;
  }
  // Nobody reads this bus: a dropped message is ours to release.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void set_sync_handler(GstElement *pipeline, GstBusSyncHandler handler) {
  GstBus *bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(bus, handler, handler != nullptr ? pipeline : nullptr, nullptr);
  gst_object_unref(bus);
}

}  // namespace

void watch_bus(GstElement *pipeline) { set_sync_handler(pipeline, on_bus_message); }

void stop_watching_bus(GstElement *pipeline) { set_sync_handler(pipeline, nullptr); }

}  // namespace plumo::gst
