// Reads the host's ICE servers text: a JSON array of objects with "urls"
// (text or array of texts; "url" when "urls" is absent), and "username" and
// "credential", which count only together. Objects without URLs are skipped;
// other keys are ignored; order is kept. Text that is not such an array
// yields no servers after one log line, so a receiver is always created.
#ifndef PLUMO_RECEIVER_ICE_SERVERS_JSON_H
#define PLUMO_RECEIVER_ICE_SERVERS_JSON_H

#include <vector>

#include "sdk/configuration.h"

namespace plumo {

std::vector<sdk::IceServer> parse_ice_servers_json(const char *text);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_ICE_SERVERS_JSON_H
