// The libnice agent that webrtcbin makes for itself, and the settings this
// receiver gives it. libnice's defaults suit a desktop call, not a box on a
// home network: UPnP asks the router for port mappings and multicasts SSDP
// on every gathering, and the selected pair is never checked, so a peer that
// vanished goes unnoticed. Consent freshness would notice it too, but it can
// only be chosen when the agent is made, and webrtcbin makes it itself.
#ifndef PLUMO_RECEIVER_SDK_GST_ICE_ICE_AGENT_H
#define PLUMO_RECEIVER_SDK_GST_ICE_ICE_AGENT_H

#include <gst/gst.h>
#include <nice/nice.h>

#include "common/gobject_ptr.h"

namespace plumo::gst {

// Null when webrtcbin has no libnice agent.
GObjectPtr<NiceAgent> ice_agent_of(GstElement *webrtcbin);

// UPnP off, keep-alives as connectivity checks (a peer that stops answering
// them fails the connection). Call before the first description is set.
void configure_ice_agent(GstElement *webrtcbin);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_ICE_ICE_AGENT_H
