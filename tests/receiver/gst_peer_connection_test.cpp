// The peer connection on a real webrtcbin, before any peer: what its offer
// asks for and how its ICE agent is set up.
#include "receiver/sdk/gst/session/gst_peer_connection.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "relay_login_recorder.h"

namespace plumo::gst {
namespace {

std::shared_ptr<GstPeerConnection> receive_only_connection(const sdk::Configuration &configuration = {}) {
  gst_init(nullptr, nullptr);
  auto connection = GstPeerConnection::create(configuration, {});
  if (connection) {
    connection->add_transceiver(sdk::MediaType::kVideo, sdk::TransceiverDirection::kRecvOnly);
    connection->add_transceiver(sdk::MediaType::kAudio, sdk::TransceiverDirection::kRecvOnly);
  }
  return connection;
}

std::string offer_of(GstPeerConnection &connection) {
  std::promise<std::string> offered;
  connection.create_offer({true, true}, [&](std::optional<sdk::SessionDescription> offer, sdk::MaybeError) {
    offered.set_value(offer ? offer->sdp : "");
  });
  return offered.get_future().get();
}

// The "a=rtpmap" encodings of the video m-section, by payload type, and the
// "apt" of each retransmission format.
struct VideoFormats {
  std::map<int, std::string> encodings;
  std::map<int, int> rtx_targets;
};

VideoFormats video_formats(const std::string &sdp) {
  VideoFormats formats;
  std::istringstream lines(sdp);
  std::string line;
  bool in_video = false;
  static const std::regex rtpmap(R"(a=rtpmap:(\d+) ([A-Za-z0-9]+)/)");
  static const std::regex apt(R"(a=fmtp:(\d+) apt=(\d+))");
  while (std::getline(lines, line)) {
    if (line.rfind("m=", 0) == 0) in_video = line.rfind("m=video", 0) == 0;
    std::smatch match;
    if (!in_video) continue;
    if (std::regex_search(line, match, rtpmap)) formats.encodings[std::stoi(match[1])] = match[2];
    if (std::regex_search(line, match, apt)) formats.rtx_targets[std::stoi(match[1])] = std::stoi(match[2]);
  }
  return formats;
}

TEST(GstPeerConnectionOffer, OffersRetransmissionForEveryVideoCodecOnce) {
  auto connection = receive_only_connection();
  ASSERT_TRUE(connection);
  const auto formats = video_formats(offer_of(*connection));
  std::multiset<std::string> retransmitted;
  for (const auto &[payload, target] : formats.rtx_targets) {
    ASSERT_TRUE(formats.encodings.count(target)) << "rtx " << payload << " names an unknown payload " << target;
    EXPECT_EQ(g_ascii_strcasecmp(formats.encodings.at(payload).c_str(), "rtx"), 0) << payload;
    retransmitted.insert(formats.encodings.at(target));
  }
  EXPECT_EQ(retransmitted, (std::multiset<std::string>{"H264", "VP8", "VP9"}));
  connection->close();
}

TEST(GstPeerConnectionIceAgent, AsksNoRouterForPortsAndChecksThePeerWhileConnected) {
  auto connection = receive_only_connection();
  ASSERT_TRUE(connection);
  auto agent = connection->ice_agent();
  ASSERT_TRUE(agent);
  gboolean upnp = TRUE, keepalive_conncheck = FALSE;
  g_object_get(agent.get(), "upnp", &upnp, "keepalive-conncheck", &keepalive_conncheck, nullptr);
  EXPECT_FALSE(upnp) << "UPnP maps router ports and multicasts SSDP on the user's network";
  EXPECT_TRUE(keepalive_conncheck) << "keep-alives must be checks that notice a peer that is gone";
  connection->close();
}

// Credentials with ':', '@', '/' and '%' reach libnice as given (the ICE
// servers fuzzer checks the URIs against a model of this reading). Nothing
// listens on the relay's loopback port; only the login handed to libnice is
// looked at.
TEST(GstPeerConnectionIceAgent, LogsInToTurnWithTheCredentialsAsGiven) {
  sdk::Configuration configuration;
  configuration.ice_servers = {sdk::IceServer{{"turn:127.0.0.1:34780?transport=udp"}, "1700000000:user", "p@ss:w/rd%"}};
  auto connection = receive_only_connection(configuration);
  ASSERT_TRUE(connection);
  const std::string offer = offer_of(*connection);
  std::promise<void> applied;
  connection->set_local_description({sdk::SdpType::kOffer, offer}, [&](sdk::MaybeError) { applied.set_value(); });
  applied.get_future().wait();
  const auto logins = testing::relay_logins(1, std::chrono::seconds(20));
  ASSERT_FALSE(logins.empty()) << "webrtcbin handed no relay to libnice";
  for (const auto &login : logins) {
    EXPECT_EQ(login.server, "127.0.0.1:34780");
    EXPECT_EQ(login.username, "1700000000:user");
    EXPECT_EQ(login.password, "p@ss:w/rd%");
  }
  connection->close();
}

}  // namespace
}  // namespace plumo::gst
