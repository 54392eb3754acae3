// Turns ICE server records into the URI forms webrtcbin takes: one
// "stun://host:port" and any number of "turn(s)://user:password@host:port"
// (user and password percent-escaped, so that ':' or '@' in Twilio-style
// credentials cannot change where the URI splits). webrtcbin's ICE agent
// knows a single STUN server, so the first STUN URL wins; TURN URLs without
// credentials cannot be used and are left out, and so is any URL with a broken
// percent escape or an escaped NUL, on which webrtcbin's URI parser crashes.
#ifndef PLUMO_RECEIVER_SDK_GST_ICE_ICE_SERVER_URIS_H
#define PLUMO_RECEIVER_SDK_GST_ICE_ICE_SERVER_URIS_H

#include <optional>
#include <string>
#include <vector>

#include "receiver/sdk/configuration.h"

namespace plumo::gst {

struct IceServerUris {
  std::optional<std::string> stun;
  std::vector<std::string> turn;
};

IceServerUris ice_server_uris(const std::vector<sdk::IceServer> &servers);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_ICE_ICE_SERVER_URIS_H
