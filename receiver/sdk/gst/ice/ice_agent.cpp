/*
 * Reaches the libnice agent through two properties, webrtcbin's "ice-agent" and that object's
 * "agent", and sets options on it.
 */
#include "receiver/sdk/gst/ice/ice_agent.h"

namespace plumo::gst {

GObjectPtr<NiceAgent> ice_agent_of(GstElement *webrtcbin) {
  GObject *ice = nullptr;
  g_object_get(webrtcbin, "ice-agent", &ice, nullptr);
  if (ice == nullptr) return nullptr;
  NiceAgent *agent = nullptr;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent") != nullptr) {
    g_object_get(ice, "agent", &agent, nullptr);
  }
  // g_object_get gave a reference to each object: this one ends here, the agent's passes to the
  // caller.
  g_object_unref(ice);
  return GObjectPtr<NiceAgent>(agent);
}

void configure_ice_agent(GstElement *webrtcbin) {
  auto agent = ice_agent_of(webrtcbin);
  if (!agent) return;
  g_object_set(agent.get(), "upnp", FALSE, "keepalive-conncheck", TRUE, nullptr);
}

}  // namespace plumo::gst
