// Feeds any text, as the host passes it from the page, to the ICE servers
// reader, then turns the servers into the URIs webrtcbin is given.
// Properties: no URI given to webrtcbin crashes GStreamer's URI parser,
// every server read has URLs and either both credentials or none,
// there are never more servers than array entries, and each TURN URI, read
// back the way webrtcbin's ICE agent reads it (GstUri, user information split
// at its first ':', each half unescaped), gives exactly the server's
// credentials.
#include <gst/gst.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "receiver/ice_servers_json.h"
#include "receiver/log.h"
#include "receiver/sdk/gst/ice/ice_server_uris.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/turn_uri_credentials.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gst_init(nullptr, nullptr);
  plumo::set_log_sink([](const std::string &) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The C interface takes a NUL-terminated text: the input ends at its first NUL.
  const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
  const auto servers = plumo::parse_ice_servers_json(text.c_str());
  const auto document = nlohmann::json::parse(text, nullptr, false);
  FUZZ_CHECK(servers.empty() || (document.is_array() && servers.size() <= document.size()));
  for (const auto &server : servers) {
    FUZZ_CHECK(!server.urls.empty());
    FUZZ_CHECK(server.username.has_value() == server.credential.has_value());
  }
  const auto uris = plumo::gst::ice_server_uris(servers);
  if (uris.stun) {
    // webrtcbin parses the STUN server the same way; parsing must not crash.
    if (GstUri *stun = gst_uri_from_string(uris.stun->c_str())) gst_uri_unref(stun);
  }
  for (const auto &turn : uris.turn) {
    GstUri *uri = gst_uri_from_string_escaped(turn.c_str());
    if (uri == nullptr) continue;  // webrtcbin refuses it and says so: nothing is misread
    gst_uri_unref(uri);
    // Some server's credentials, whole, must come out of the URI.
    bool carried = false;
    const auto credentials = plumo::testing::turn_uri_credentials(turn);
    for (const auto &server : servers) {
      if (server.username && credentials == std::make_pair(*server.username, *server.credential)) carried = true;
    }
    FUZZ_CHECK(carried);
  }
  return 0;
}
