// Converts session descriptions between the SDK's plain values and
// webrtcbin's GstWebRTCSessionDescription.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_DESCRIPTION_CONVERSION_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_DESCRIPTION_CONVERSION_H

#include <gst/webrtc/webrtc.h>

#include <optional>

#include "../session_description.h"

namespace plumo::gst {

// Null when the SDP text does not parse.
GstWebRTCSessionDescription *to_gst_description(const sdk::SessionDescription &description);
std::optional<sdk::SessionDescription> from_gst_description(const GstWebRTCSessionDescription *description);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_DESCRIPTION_CONVERSION_H
