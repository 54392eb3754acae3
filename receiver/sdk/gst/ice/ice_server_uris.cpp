#include "receiver/sdk/gst/ice/ice_server_uris.h"

#include <glib.h>

namespace plumo::gst {
namespace {

std::string escaped(const std::string &text) {
  char *escaped_text = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string result(escaped_text);
  g_free(escaped_text);
  return result;
}

// Every '%' starts an escape of two hexadecimal digits, and none stands for
// NUL. GStreamer's URI parser, which webrtcbin runs on each server, crashes
// on a query key whose escape it cannot undo ("?tran%sport=udp", "?%00x=udp").
bool escapes_well_formed(const std::string &text) {
  for (auto at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    if (at + 2 >= text.size() || !g_ascii_isxdigit(text[at + 1]) || !g_ascii_isxdigit(text[at + 2])) return false;
    if (text[at + 1] == '0' && text[at + 2] == '0') return false;
  }
  return true;
}

// "stun:host:port" and "stun://host:port" both give "host:port"; the
// scheme is returned separately in lower case. A URL with a broken escape is
// refused.
bool split_scheme(const std::string &url, std::string &scheme, std::string &rest) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  scheme = url.substr(0, colon);
  for (auto &c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  rest = url.substr(colon + 1);
  if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
  return !rest.empty() && escapes_well_formed(rest);
}

}  // namespace

IceServerUris ice_server_uris(const std::vector<sdk::IceServer> &servers) {
  IceServerUris uris;
  for (const auto &server : servers) {
    for (const auto &url : server.urls) {
      std::string scheme, rest;
      if (!split_scheme(url, scheme, rest)) continue;
      if (scheme == "stun" || scheme == "stuns") {
        if (!uris.stun) uris.stun = "stun://" + rest;
      } else if ((scheme == "turn" || scheme == "turns") && server.username && server.credential) {
        uris.turn.push_back(scheme + "://" + escaped(*server.username) + ":" + escaped(*server.credential) + "@" +
                            rest);
      }
    }
  }
  return uris;
}

}  // namespace plumo::gst
