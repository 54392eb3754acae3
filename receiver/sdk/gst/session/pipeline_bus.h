// The media pipeline's bus, which nobody polls: its errors and warnings go to
// the log, a new latency is spread through the pipeline, and every message is
// then dropped. Handled synchronously on the thread that posts the message.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_PIPELINE_BUS_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_PIPELINE_BUS_H

#include <gst/gst.h>

namespace plumo::gst {

// Until stop_watching_bus, which must come once the pipeline is in NULL.
void watch_bus(GstElement *pipeline);
void stop_watching_bus(GstElement *pipeline);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_PIPELINE_BUS_H
