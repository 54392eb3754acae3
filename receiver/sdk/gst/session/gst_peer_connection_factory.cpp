/*
 * Starts GStreamer when the factory is constructed, then hands each request for a peer connection
 * to GstPeerConnection::create, whose null on failure passes straight through to the caller.
 */
#include "receiver/sdk/gst/session/gst_peer_connection_factory.h"

#include <gst/gst.h>

#include "receiver/sdk/gst/session/gst_peer_connection.h"

namespace plumo::gst {

GstPeerConnectionFactory::GstPeerConnectionFactory() {
  // Thread-safe and idempotent.
  gst_init(nullptr, nullptr);
}

std::shared_ptr<sdk::PeerConnection> GstPeerConnectionFactory::create_peer_connection(
    const sdk::Configuration &configuration, std::weak_ptr<sdk::PeerConnectionObserver> observer) {
  return GstPeerConnection::create(configuration, std::move(observer));
}

}  // namespace plumo::gst
