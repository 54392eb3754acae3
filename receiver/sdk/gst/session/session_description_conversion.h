// Converts session descriptions between the SDK's plain values and
// webrtcbin's GstWebRTCSessionDescription, and the phone's candidate texts to
// the line webrtcbin takes. Both read the phone's text as it arrived.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_SESSION_DESCRIPTION_CONVERSION_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_SESSION_DESCRIPTION_CONVERSION_H

#include <gst/webrtc/webrtc.h>

#include <optional>
#include <string>

#include "receiver/sdk/session_description.h"

namespace plumo::gst {

// Null when the SDP text does not parse.
GstWebRTCSessionDescription *to_gst_description(const sdk::SessionDescription &description);
std::optional<sdk::SessionDescription> from_gst_description(const GstWebRTCSessionDescription *description);

// "a=candidate:..." and "candidate:..." are both accepted; webrtcbin wants
// the latter. Null for any other text.
std::optional<std::string> candidate_line(const std::string &text);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_SESSION_DESCRIPTION_CONVERSION_H
