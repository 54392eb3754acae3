#include "receiver/sdk/gst/ice/ice_loopback.h"

#include "receiver/sdk/gst/ice/ice_agent.h"

namespace plumo::gst {

void gather_on_loopback_too(GstElement *webrtcbin) {
  auto agent = ice_agent_of(webrtcbin);
  if (!agent) return;
  // Naming one local address makes libnice use only the named ones, so name
  // them all.
  GList *addresses = nice_interfaces_get_local_ips(TRUE);
  for (GList *item = addresses; item != nullptr; item = item->next) {
    NiceAddress address;
    if (nice_address_set_from_string(&address, static_cast<const char *>(item->data))) {
      nice_agent_add_local_address(agent.get(), &address);
    }
  }
  g_list_free_full(addresses, g_free);
}

}  // namespace plumo::gst
