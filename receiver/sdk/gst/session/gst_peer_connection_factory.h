// Makes GStreamer peer connections; initialises GStreamer once per process.
#ifndef PLUMO_RECEIVER_SDK_GST_SESSION_GST_PEER_CONNECTION_FACTORY_H
#define PLUMO_RECEIVER_SDK_GST_SESSION_GST_PEER_CONNECTION_FACTORY_H

#include <memory>

#include "receiver/sdk/peer_connection.h"

namespace plumo::gst {

// Constructing the factory runs gst_init, so a connection made through it finds GStreamer ready.
// The factory holds no state of its own, and a null result means the pipeline could not be built
// or started.
class GstPeerConnectionFactory final : public sdk::PeerConnectionFactory {
 public:
  GstPeerConnectionFactory();
  std::shared_ptr<sdk::PeerConnection> create_peer_connection(
      const sdk::Configuration &configuration, std::weak_ptr<sdk::PeerConnectionObserver> observer) override;
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_SESSION_GST_PEER_CONNECTION_FACTORY_H
