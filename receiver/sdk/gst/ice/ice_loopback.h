// Test-only ICE setting: libnice leaves out the loopback interface, so two
// peers on 127.0.0.1 never find each other. A peer connection whose
// configuration asks for it (plumo-tv --dev-ice-loopback) gathers on every
// local address including loopback. Never on by default.
#ifndef PLUMO_RECEIVER_SDK_GST_ICE_ICE_LOOPBACK_H
#define PLUMO_RECEIVER_SDK_GST_ICE_ICE_LOOPBACK_H

#include <gst/gst.h>

namespace plumo::gst {

// Makes the webrtcbin's ICE agent gather on all local addresses, loopback
// included. Call before the first description is set.
void gather_on_loopback_too(GstElement *webrtcbin);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_ICE_ICE_LOOPBACK_H
