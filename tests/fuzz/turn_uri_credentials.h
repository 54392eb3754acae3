// How webrtcbin's ICE agent (GStreamer 1.22, gst-libs/gst/webrtc/nice)
// takes the credentials out of a TURN URI: GstUri parses it keeping its
// escapes, the user information is split at its first ':' and each half is
// unescaped. The receiver test GstPeerConnectionIceAgent.
// LogsInToTurnWithTheCredentialsAsGiven checks the same on the real agent.
#pragma once

#include <gst/gst.h>

#include <optional>
#include <string>
#include <utility>

namespace plumo::testing {

// The user and password webrtcbin would use; nothing when it would refuse the URI.
inline std::optional<std::pair<std::string, std::string>> turn_uri_credentials(const std::string &uri_text) {
  gst_init(nullptr, nullptr);  // GstUri is GStreamer's type; a second call does nothing
  GstUri *uri = gst_uri_from_string_escaped(uri_text.c_str());
  if (uri == nullptr) return std::nullopt;
  const char *userinfo = gst_uri_get_userinfo(uri);
  const std::string info = userinfo != nullptr ? userinfo : "";
  gst_uri_unref(uri);
  const auto colon = info.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto unescaped = [](const std::string &text) -> std::optional<std::string> {
    char *plain = g_uri_unescape_string(text.c_str(), nullptr);
    if (plain == nullptr) return std::nullopt;
    std::string result(plain);
    g_free(plain);
    return result;
  };
  auto user = unescaped(info.substr(0, colon)), password = unescaped(info.substr(colon + 1));
  if (!user || !password) return std::nullopt;
  return std::make_pair(std::move(*user), std::move(*password));
}

}  // namespace plumo::testing
